#pragma once
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/CellGrid.h"
#include "console/CellGlyphs.h"
#include "console/PictureEncoder.h"
#include "console/Terminal.h"

struct screen;
struct _win_st;

namespace duplora {

// Raised when the program has no terminal to run on (no controlling terminal, or one whose
// type is unknown).
class NoTerminal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Takes the character set of the user's locale where it has one of its own (Latin-1 and
// the like), else UTF-8 (no locale, or C); true for UTF-8. Only the character type: numbers
// must keep their decimal point whatever the user's language.
bool takeLocaleCharacters();

// The user's terminal, through curses on the controlling terminal, so that the screen works
// with standard output redirected. Bytes are shown as the PC character set, keys arrive as
// the PC's codes, and SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM and SIGPIPE
// end the next wait for a key with TerminalClosed. A fault or an abort keeps the work (see
// keepOnCrash) and gives the terminal back before it ends the program; a stop (SIGTSTP)
// gives it back until the program continues and draws its screen again. One at a time.
class CursesTerminal : public Terminal {
public:
    // What the user's terminal shows once the program has ended.
    enum class Farewell { ClearScreen, KeepLastScreen };

    // Throws NoTerminal when there is none.
    CursesTerminal();
    // Closes with a clean screen unless close was called.
    ~CursesTerminal() override;
    CursesTerminal(const CursesTerminal&) = delete;
    CursesTerminal& operator=(const CursesTerminal&) = delete;

    void show(const CellGrid& grid, CellPos cursor, bool cursorVisible) override;
    void showPicture(const IndexedImage& picture) override;
    std::optional<KeyCode> nextKey(bool wait) override;
    void checkClosed() override { takeSignals(); }

    // Gives the terminal back as it was found. KeepLastScreen leaves the last text screen
    // readable in it, so that a final report is still there after the program has ended.
    void close(Farewell farewell);

    // From a signal handler: puts the terminal's modes back without curses.
    static void restoreAfterSignal();

    // What the handler of a fault or an abort calls first, before it gives the terminal
    // back, to keep the user's work: only calls that are safe in a signal handler. It gives
    // a line to say on standard error once the terminal is back (empty for none). Also
    // called when a signal that ends the program comes while the program reads no keys.
    using CrashKeeper = std::string_view (*)();
    static void keepOnCrash(CrashKeeper keeper);

private:
    // The steps of the constructor: the terminal device and the pipe its signals wake the
    // wait through; the picture form and the cell glyphs, from the environment and, where
    // only the terminal knows, its answer (giving the keys typed while it answered); curses
    // on the device, with those keys put back; the colours of the cell form, where the
    // terminal has them and NO_COLOR does not forbid them.
    void openTerminal();
    std::string learnWhatTheTerminalDraws();
    void startCurses(const std::string& typedEarly);
    void startCellColours();
    void release();
    void redraw();
    void drawGrid();
    void drawPicture();
    void drawCellPicture();
    void drawEnlargeRequest();
    void leavePicture();
    void followResize();
    void takeSignals();
    bool tooSmall() const;
    // Blocks until a key or a signal comes; true when the terminal has bytes to read.
    bool waitForInput();
    // After an escape while the answer to the device attributes request is still awaited:
    // reads the rest of such an answer and true; anything else is left to be read as keys.
    bool skipLateAnswer();

    int ttyFd_ = -1;
    std::FILE* output_ = nullptr;
    std::FILE* input_ = nullptr;
    screen* screen_ = nullptr;
    _win_st* keyPad_ = nullptr;
    int pipeRead_ = -1;
    int pipeWrite_ = -1;
    std::unique_ptr<PictureEncoder> encoder_;
    PixelLimit imageLimit_;

    CellGrid grid_;
    CellPos cursor_;
    bool cursorVisible_ = false;
    bool utf8_ = true;
    CellGlyphs cellGlyphs_ = CellGlyphs::Unicode;
    std::vector<std::uint8_t> picturePixels_;
    // The picture as the characters of its cells, where the terminal draws it so.
    std::vector<char32_t> pictureCharacters_;
    // And how each cell stands out, with what the terminal has for it.
    std::vector<CellLook> pictureLooks_;
    TerminalLooks terminalLooks_;
    int pictureWidth_ = 0;
    int pictureHeight_ = 0;
    bool showingPicture_ = false;
    bool screenLost_ = false;
    bool closed_ = false;
    // Until when an answer to the device attributes request that came too late may arrive.
    std::optional<std::chrono::steady_clock::time_point> lateAnswerUntil_;
};

}  // namespace duplora
