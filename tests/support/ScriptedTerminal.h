#pragma once
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/Terminal.h"

namespace duplora {

// Raised when a dialogue waits for a key after the script has run out of them.
class ScriptExhausted : public std::runtime_error {
public:
    ScriptExhausted() : std::runtime_error("the scripted terminal ran out of keys") {}
};

// A terminal for tests: keys queued in, the last grid, cursor and picture read back.
class ScriptedTerminal : public Terminal {
public:
    ScriptedTerminal() = default;
    // Each byte of the text is one key (a character code).
    explicit ScriptedTerminal(const std::string& keys);

    void type(const std::string& keys);
    void press(KeyCode key);
    void press(std::initializer_list<KeyCode> keys);
    // Keys the user types only once the program waits for one: a poll or a discard of
    // typeahead does not see them before that wait.
    void typeWhenWaited(const std::string& keys);
    void pressWhenWaited(KeyCode key);
    std::size_t keysLeft() const;
    // When set, showPicture refuses as a terminal without graphics does.
    void refusePictures() { refusePictures_ = true; }

    // The program is told to stop with this signal once checkClosed has been asked checks
    // times more: checkClosed (and every later key read) then raises TerminalClosed.
    void closeAfterChecks(int checks, int signalNumber);
    int closedChecks() const { return closedChecks_; }

    void show(const CellGrid& grid, CellPos cursor, bool cursorVisible) override;
    void checkClosed() override;
    void showPicture(const IndexedImage& picture) override;
    std::optional<KeyCode> nextKey(bool wait) override;

    // What the user last saw.
    const CellGrid& grid() const { return grid_; }
    std::string rowText(int row) const { return grid_.rowText(row); }
    CellPos cursor() const { return cursor_; }
    bool cursorVisible() const { return cursorVisible_; }
    bool showingPicture() const { return showingPicture_; }
    // The pixels of the last picture shown, and how many pictures were shown.
    const std::vector<std::uint8_t>& picturePixels() const { return picturePixels_; }
    int pictureWidth() const { return pictureWidth_; }
    int pictureHeight() const { return pictureHeight_; }
    int picturesShown() const { return picturesShown_; }
    int showCount() const { return showCount_; }
    // Waits asked with nextKey(true) and polls asked with nextKey(false).
    int waits() const { return waits_; }
    int polls() const { return polls_; }

private:
    // Stands in the queue where later keys wait for the program to wait.
    static constexpr KeyCode kWaitBarrier = -100000;

    std::deque<KeyCode> keys_;
    CellGrid grid_;
    CellPos cursor_;
    bool cursorVisible_ = false;
    bool showingPicture_ = false;
    bool refusePictures_ = false;
    std::vector<std::uint8_t> picturePixels_;
    int pictureWidth_ = 0;
    int pictureHeight_ = 0;
    int picturesShown_ = 0;
    int showCount_ = 0;
    int waits_ = 0;
    int polls_ = 0;
    int checksBeforeClose_ = -1;
    int closingSignal_ = 0;
    int closedChecks_ = 0;
};

}  // namespace duplora
