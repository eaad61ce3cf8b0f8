#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

struct VTerm;
struct VTermScreen;

namespace duplora {

// How long a test waits for the screen to show what it expects before it fails. Only a
// failing test waits this long; a passing one goes on as soon as the screen is right.
constexpr std::chrono::milliseconds kScreenDeadline{10000};

// Keys by name; press sends the bytes an xterm sends for them in the terminal's current
// cursor-key mode (Up is ESC [ A, or ESC O A once the program asks for application keys).
enum class Key {
    Enter,
    Esc,
    Backspace,
    Tab,
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    Insert,
    Delete,
    PageUp,
    PageDown,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

// What the program is started as, and where.
struct ProgramOptions {
    // argv; the first is the program's path. Empty runs the program under test.
    std::vector<std::string> arguments;
    std::string workingDirectory = ".";
    // NAME=value entries added to the clean environment of TERM and LANG; a TERM or LANG
    // entry takes the place of the clean one.
    std::vector<std::string> environment;
    int rows = 25;
    int columns = 80;
    // Files that take the place of the terminal as standard input or output; empty keeps
    // the terminal. The terminal stays the program's controlling terminal either way.
    std::string standardInput;
    std::string standardOutput;
    // Keeps what the emulated terminal answers to the program's requests (device
    // attributes and the like) until releaseAnswers, as a slow terminal would.
    bool holdAnswers = false;
    // The terminal shows bytes as Latin-1 characters, one byte each, rather than as UTF-8.
    bool latin1 = false;
};

// One cell of the screen as the user sees it: the character (UTF-8, a space when blank)
// and whether it stands out in reverse video, by the attribute or by a light background.
struct ScreenCell {
    std::string character;
    bool reverse = false;
    bool bold = false;
    // The palette index of the character's colour; -1 for the terminal's own.
    int colour = -1;
};

// Row and column count from 1.
struct CursorState {
    int row = 1;
    int column = 1;
    bool visible = true;
};

// How the program ended: its exit status, or the signal that ended it.
struct ExitStatus {
    int code = -1;
    int signal = 0;
    bool exitedWith(int expected) const { return signal == 0 && code == expected; }
};
std::ostream& operator<<(std::ostream& out, const ExitStatus& status);

// A program running in a pseudo-terminal whose output is shown on an emulated xterm
// screen (libvterm), so a test reads rows as the user would see them.
class PtyProgram {
public:
    explicit PtyProgram(ProgramOptions options = {});
    ~PtyProgram();
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

    // Sends bytes as if typed on the keyboard.
    void type(std::string_view bytes);
    void press(Key key);

    // Reads the program's output until one row of the screen shows the text, or until the
    // deadline passes; a failure carries the screen.
    testing::AssertionResult waitFor(std::string_view text,
                                     std::chrono::milliseconds deadline = kScreenDeadline);
    // The same until the row (trailing blanks trimmed) reads exactly the text.
    testing::AssertionResult waitForRow(int row, std::string_view text,
                                        std::chrono::milliseconds deadline = kScreenDeadline);
    // The same until the cursor stands there, shown or hidden. The program may move or show
    // the cursor in a later write than the text, so a test waits for it before reading it.
    testing::AssertionResult waitForCursor(int row, int column, bool visible,
                                           std::chrono::milliseconds deadline = kScreenDeadline);
    // The same until the predicate holds; what names the expectation in the failure.
    testing::AssertionResult waitFor(const std::function<bool()>& shown, std::string_view what,
                                     std::chrono::milliseconds deadline = kScreenDeadline);

    // Reads what the program has written so far, without waiting.
    void drain();

    // The row's text in UTF-8, trailing blanks trimmed; rows count from 1.
    std::string rowText(int row) const;
    ScreenCell cell(int row, int column) const;
    CursorState cursor() const;
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    // Whether later text would come out plain: no reverse, bold, underline or blink, and the
    // terminal's own colours.
    bool penIsPlain() const;
    // Whether the program has switched the terminal to its alternate screen.
    bool onAlternateScreen() const { return alternateScreen_; }
    // Every row, numbered, with the cursor: for failure messages.
    std::string screenDump() const;

    // Changes the terminal's size; the kernel tells the program with SIGWINCH, as it does
    // for a terminal window the user resizes.
    void resize(int rows, int columns);

    // The bytes the program has written to the terminal since it started.
    std::uint64_t bytesReceived() const { return bytesReceived_; }

    // Reads output until the program ends; nothing when the deadline passes first.
    std::optional<ExitStatus> waitForExit(std::chrono::milliseconds deadline = kScreenDeadline);
    bool hasExited() const { return exitStatus_.has_value(); }
    void sendSignal(int signalNumber);
    // Whether the program is stopped (job control) rather than running.
    bool isStopped() const;
    // Sends the answers held back so far, as if they came only now.
    void releaseAnswers();
    // The peak resident memory of the ended program, in kilobytes.
    long peakMemoryKilobytes() const { return peakMemoryKilobytes_; }

    // The terminal's line settings as the program found them, and as they are now.
    const termios& initialModes() const { return initialModes_; }
    termios currentModes() const;
    // The bytes the terminal sends for the key in its current mode.
    std::string keyBytes(Key key);

private:
    // Waits up to wait for output, the end of the program or room to write, and handles
    // what came. Returns at once when the program has ended.
    void pollOnce(std::chrono::milliseconds wait);
    void readAvailable();
    void writePending();
    void reap();
    void feed(const char* bytes, std::size_t length);
    // The emulator's callbacks into this object.
    struct Callbacks;
    friend struct Callbacks;

    int rows_;
    int columns_;
    int master_ = -1;
    int slave_ = -1;
    int pidfd_ = -1;
    pid_t pid_ = -1;
    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
    std::string pendingInput_;
    bool holdAnswers_ = false;
    bool latin1_ = false;
    std::string heldAnswers_;
    std::string* capture_ = nullptr;
    std::uint64_t bytesReceived_ = 0;
    bool cursorVisible_ = true;
    bool alternateScreen_ = false;
    std::optional<ExitStatus> exitStatus_;
    long peakMemoryKilobytes_ = 0;
    termios initialModes_{};
};

}  // namespace duplora
