#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>

#include "console/CellGrid.h"
#include "console/KeyCode.h"
#include "console/CellContents.h"

namespace duplora {

// A picture of the graphics screen as the terminal receives it: one byte per pixel, a colour
// 0 to 15 of the PC palette, rows from the top; for the screen view also told cell by cell.
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::span<const std::uint8_t> pixels;
    const CellContents* cells = nullptr;
};

// What the program's screen is shown on: the user's terminal, or a script in tests.
class Terminal {
public:
    virtual ~Terminal() = default;
    // Shows the text screen; leaves the graphics picture if one is shown.
    virtual void show(const CellGrid& grid, CellPos cursor, bool cursorVisible) = 0;
    // Shows the graphics picture in place of the text screen until the next show.
    // Throws Error 5 when this terminal cannot show pictures at all.
    virtual void showPicture(const IndexedImage& picture) = 0;
    // The next key; with wait, blocks until one comes without using the processor,
    // without, returns at once and gives nothing when no key is waiting.
    virtual std::optional<KeyCode> nextKey(bool wait) = 0;
    // For waits that read no key (a plotter holding CTS off): raises TerminalClosed as
    // nextKey would when the program has been told to stop; keys stay queued.
    virtual void checkClosed() {}
};

// Raised when the user's terminal goes away or the program is told to stop (SIGTERM,
// SIGHUP): the program restores the terminal and ends.
class TerminalClosed : public std::runtime_error {
public:
    explicit TerminalClosed(int signalNumber)
        : std::runtime_error("terminal closed"), signalNumber_(signalNumber) {}
    int signalNumber() const { return signalNumber_; }

private:
    int signalNumber_;
};

}  // namespace duplora
