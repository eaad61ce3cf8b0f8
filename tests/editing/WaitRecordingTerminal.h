#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/CellGrid.h"
#include "core/Sizes.h"
#include "support/ScriptedTerminal.h"

namespace duplora {

// What the terminal showed when the program asked for a key.
struct ShownAtWait {
    CellGrid grid;
    CellPos cursor;
    bool cursorVisible = false;
};

// A scripted terminal that keeps the screen as it stood at every wait for a key, so that a
// test can look at the screen between two keys and not only at the end.
class WaitRecordingTerminal : public ScriptedTerminal {
public:
    using ScriptedTerminal::ScriptedTerminal;

    std::optional<KeyCode> nextKey(bool wait) override {
        if (wait) {
            shownAtWaits_.push_back({grid(), cursor(), cursorVisible()});
            if (onWait)
                onWait();
        }
        return ScriptedTerminal::nextKey(wait);
    }

    // Called at every wait, after the screen has been kept: a test looks at the view here.
    std::function<void()> onWait;

    const std::vector<ShownAtWait>& shownAtWaits() const { return shownAtWaits_; }
    // The screen when the last key of the script was asked for.
    const ShownAtWait& atLastWait() const { return shownAtWaits_.back(); }

private:
    std::vector<ShownAtWait> shownAtWaits_;
};

// All 80 bytes of a row, trailing spaces kept.
inline std::string fullRowText(const CellGrid& grid, int row) {
    std::string text;
    for (int column = 1; column <= kColumns; ++column)
        text += static_cast<char>(grid.at(row, column).byte);
    return text;
}

// The columns of a row shown in reverse video, in order.
inline std::vector<int> reversedColumns(const CellGrid& grid, int row) {
    std::vector<int> columns;
    for (int column = 1; column <= kColumns; ++column)
        if (grid.at(row, column).colours == kReverseColours)
            columns.push_back(column);
    return columns;
}

}  // namespace duplora
