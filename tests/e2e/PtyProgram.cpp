/*
 * Runs a program on a pseudo-terminal and feeds what it writes to a libvterm screen that tests can
 * query. The waiting methods share one loop: drain takes in what is there, the condition is
 * checked, and pollOnce sleeps until there is output, room to write or the end of the process.
 * Typed bytes and the emulator's own answers leave through the same queue, pendingInput_. Once
 * reap has set exitStatus_, the process id is no longer signalled or waited for. Rows and columns
 * count from 1 here and from 0 in libvterm, so each query converts.
 */
#include "PtyProgram.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

namespace duplora {
namespace {

using Clock = std::chrono::steady_clock;

// Reads errno, so it has to be called straight after the call that failed.
[[noreturn]] void failSystem(const char* what) {
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

struct KeyName {
    Key key;
    int vtermKey;  // a VTermKey; the function keys are computed from their number
};

// Each Key needs an entry here; vtermKeyOf throws for one that has none.
constexpr KeyName kKeyNames[] = {
    {Key::Enter, VTERM_KEY_ENTER},
    {Key::Esc, VTERM_KEY_ESCAPE},
    {Key::Backspace, VTERM_KEY_BACKSPACE},
    {Key::Tab, VTERM_KEY_TAB},
    {Key::Up, VTERM_KEY_UP},
    {Key::Down, VTERM_KEY_DOWN},
    {Key::Left, VTERM_KEY_LEFT},
    {Key::Right, VTERM_KEY_RIGHT},
    {Key::Home, VTERM_KEY_HOME},
    {Key::End, VTERM_KEY_END},
    {Key::Insert, VTERM_KEY_INS},
    {Key::Delete, VTERM_KEY_DEL},
    {Key::PageUp, VTERM_KEY_PAGEUP},
    {Key::PageDown, VTERM_KEY_PAGEDOWN},
    {Key::F1, VTERM_KEY_FUNCTION(1)},
    {Key::F2, VTERM_KEY_FUNCTION(2)},
    {Key::F3, VTERM_KEY_FUNCTION(3)},
    {Key::F4, VTERM_KEY_FUNCTION(4)},
    {Key::F5, VTERM_KEY_FUNCTION(5)},
    {Key::F6, VTERM_KEY_FUNCTION(6)},
    {Key::F7, VTERM_KEY_FUNCTION(7)},
    {Key::F8, VTERM_KEY_FUNCTION(8)},
    {Key::F9, VTERM_KEY_FUNCTION(9)},
    {Key::F10, VTERM_KEY_FUNCTION(10)},
    {Key::F11, VTERM_KEY_FUNCTION(11)},
    {Key::F12, VTERM_KEY_FUNCTION(12)},
};

VTermKey vtermKeyOf(Key key) {
    for (const auto& name : kKeyNames)
        if (name.key == key)
            return static_cast<VTermKey>(name.vtermKey);
    throw std::logic_error("a key without its terminal name");
}

// Appends one code point as one to four bytes: 0xE9 becomes C3 A9, and 0x20AC becomes E2 82 AC.
void appendUtf8(std::string& text, std::uint32_t code) {
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Perceived brightness, enough to tell a light background from a dark one.
int brightness(const VTermColor& colour) {
    // The weights add up to 1000, so white gives 255000 and black 0. The colour must already be
    // converted to RGB.
    return 299 * colour.rgb.red + 587 * colour.rgb.green + 114 * colour.rgb.blue;
}

// Never negative, because poll takes a negative timeout as no limit. Less than a millisecond
// rounds down to 0, which the callers treat as the deadline having passed.
std::chrono::milliseconds timeLeft(Clock::time_point end) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    return std::max(left, std::chrono::milliseconds{0});
}

// The descriptor becomes readable when the process ends, so one poll can watch for that and for
// terminal output.
int openPidfd(pid_t pid) {
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

}  // namespace

// libvterm hands back the object pointer it was registered with as user; being nested, these
// functions can reach the private members.
struct PtyProgram::Callbacks {
    static void output(const char* bytes, size_t length, void* user) {
        auto* self = static_cast<PtyProgram*>(user);
        // A capture by keyBytes comes first, so pressed keys are never held back along with the
        // answers.
        std::string& target = self->capture_       ? *self->capture_
                              : self->holdAnswers_ ? self->heldAnswers_
                                                   : self->pendingInput_;
        target.append(bytes, length);
    }
    static int termProp(VTermProp prop, VTermValue* value, void* user) {
        auto* self = static_cast<PtyProgram*>(user);
        if (prop == VTERM_PROP_CURSORVISIBLE)
            self->cursorVisible_ = value->boolean;
        if (prop == VTERM_PROP_ALTSCREEN)
            self->alternateScreen_ = value->boolean;
        // A nonzero result tells libvterm that the change is accepted.
        return 1;
    }
};

std::ostream& operator<<(std::ostream& out, const ExitStatus& status) {
    if (status.signal != 0)
        return out << "ended by signal " << status.signal << " (" << strsignal(status.signal)
                   << ")";
    return out << "exit status " << status.code;
}

// Everything the child needs is prepared before the fork, so that between fork and execve it makes
// only plain system calls. The argv and envp pointers refer to the strings in options and
// environment, which must not change after they are collected.
PtyProgram::PtyProgram(ProgramOptions options) : rows_(options.rows), columns_(options.columns) {
    if (options.arguments.empty())
        options.arguments = {DUPLORA_PROGRAM};
    std::vector<std::string> environment = {"TERM=xterm-256color", "LANG=C.UTF-8"};
    for (const std::string& entry : options.environment) {
        // The name keeps its equals sign, so "LANG=C" gives "LANG=" and a longer name that merely
        // starts with TERM does not match. Entries other than TERM and LANG are appended even if
        // they repeat a name.
        std::string name = entry.substr(0, entry.find('=') + 1);
        auto same = std::find_if(environment.begin(), environment.end(),
                                 [&](const std::string& e) { return e.starts_with(name); });
        if (same != environment.end() && (name == "TERM=" || name == "LANG="))
            *same = entry;
        else
            environment.push_back(entry);
    }
    holdAnswers_ = options.holdAnswers;
    latin1_ = options.latin1;
    std::vector<char*> argv;
    for (auto& argument : options.arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows_);
    size.ws_col = static_cast<unsigned short>(columns_);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
        failSystem("openpty");
    // Taken before the fork, so no change made by the program can be in it.
    tcgetattr(slave_, &initialModes_);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    // readAvailable reads until nothing is left; on a blocking descriptor that last read would
    // hang.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

    vterm_ = vterm_new(rows_, columns_);
    vterm_set_utf8(vterm_, 1);
    vterm_output_set_callback(vterm_, &Callbacks::output, this);
    screen_ = vterm_obtain_screen(vterm_);
    // Static because libvterm keeps the pointer rather than a copy of the table.
    static const VTermScreenCallbacks kScreenCallbacks = {
        .damage = nullptr,
        .moverect = nullptr,
        .movecursor = nullptr,
        .settermprop = &Callbacks::termProp,
        .bell = nullptr,
        .resize = nullptr,
        .sb_pushline = nullptr,
        .sb_popline = nullptr,
    };
    vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
    // Unless this is enabled, libvterm refuses the switch to the alternate screen and termProp
    // does not hear of it.
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);

    const char* directory = options.workingDirectory.c_str();
    const char* inputPath = options.standardInput.empty() ? nullptr : options.standardInput.c_str();
    const char* outputPath =
        options.standardOutput.empty() ? nullptr : options.standardOutput.c_str();
    pid_ = fork();
    if (pid_ < 0)
        failSystem("fork");
    if (pid_ == 0) {
        close(master_);
        // login_tty makes the slave the controlling terminal and puts it on descriptors 0, 1 and
        // 2, so the redirections have to follow it. They also follow chdir, so relative paths
        // start from the working directory. Failures here end the child with status 127, by _exit
        // so that the test process's exit handlers do not run twice.
        if (login_tty(slave_) != 0 || chdir(directory) != 0)
            _exit(127);
        if (inputPath) {
            int input = open(inputPath, O_RDONLY);
            if (input < 0 || dup2(input, 0) < 0)
                _exit(127);
            close(input);
        }
        if (outputPath) {
            int output = open(outputPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (output < 0 || dup2(output, 1) < 0)
                _exit(127);
            close(output);
        }
        // The signal mask survives execve; signals blocked in the test process would otherwise
        // stay blocked in the program.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // The slave stays open here as well, so that its settings can be read after the
    // program has ended.
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    // Even if the child has already ended, its id cannot have been reused, since it has not been
    // waited for yet.
    pidfd_ = openPidfd(pid_);
    if (pidfd_ < 0)
        failSystem("pidfd_open");
}

PtyProgram::~PtyProgram() {
    // After reaping, the id may belong to another process, so only an unreaped child is killed;
    // waiting for it leaves no zombie.
    if (!exitStatus_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (pidfd_ >= 0)
        close(pidfd_);
    close(slave_);
    close(master_);
    vterm_free(vterm_);
}

// Returns once the terminal has taken the bytes, which does not mean that the program has acted on
// them; tests wait for the screen for that. pollOnce also reads output meanwhile, so a program
// blocked on writing can get on and read its input.
void PtyProgram::type(std::string_view bytes) {
    pendingInput_.append(bytes);
    auto end = Clock::now() + kScreenDeadline;
    while (!pendingInput_.empty() && !exitStatus_) {
        auto left = timeLeft(end);
        if (left.count() == 0) {
            ADD_FAILURE() << "the program took no input for " << kScreenDeadline.count() << " ms\n"
                          << screenDump();
            // What was not taken is dropped, so it cannot turn up in front of later input.
            pendingInput_.clear();
            return;
        }
        pollOnce(left);
    }
    pendingInput_.clear();
}

void PtyProgram::press(Key key) {
    type(keyBytes(key));
}

std::string PtyProgram::keyBytes(Key key) {
    std::string bytes;
    // libvterm delivers the key through the output callback, which now writes to this string
    // instead of the program's input. The pointer refers to a local, so it is cleared before
    // returning.
    capture_ = &bytes;
    vterm_keyboard_key(vterm_, vtermKeyOf(key), VTERM_MOD_NONE);
    capture_ = nullptr;
    return bytes;
}

testing::AssertionResult PtyProgram::waitFor(std::string_view text,
                                             std::chrono::milliseconds deadline) {
    std::string wanted(text);
    return waitFor(
        [&] {
            // The text has to fit within one row. Trailing blanks are trimmed, so a text ending in
            // a blank is not found at the end of a row's content.
            for (int row = 1; row <= rows_; ++row)
                if (rowText(row).find(wanted) != std::string::npos)
                    return true;
            return false;
        },
        "the text \"" + wanted + "\"", deadline);
}

testing::AssertionResult PtyProgram::waitForRow(int row, std::string_view text,
                                                std::chrono::milliseconds deadline) {
    std::string wanted(text);
    std::ostringstream what;
    what << "row " << row << " reading \"" << wanted << "\"";
    return waitFor([&] { return rowText(row) == wanted; }, what.str(), deadline);
}

testing::AssertionResult PtyProgram::waitForCursor(int row, int column, bool visible,
                                                   std::chrono::milliseconds deadline) {
    std::ostringstream what;
    what << "the cursor " << (visible ? "shown" : "hidden") << " at row " << row << " column "
         << column;
    return waitFor(
        [&] {
            CursorState at = cursor();
            return at.row == row && at.column == column && at.visible == visible;
        },
        what.str(), deadline);
}

testing::AssertionResult PtyProgram::waitFor(const std::function<bool()>& shown,
                                             std::string_view what,
                                             std::chrono::milliseconds deadline) {
    auto end = Clock::now() + deadline;
    for (;;) {
        // The screen is brought up to date and checked before the exit status and the deadline
        // are, so a text shown just before the program ends still counts, and a deadline of 0
        // still gets one look.
        drain();
        if (shown())
            return testing::AssertionSuccess();
        if (exitStatus_)
            return testing::AssertionFailure()
                   << "the program ended (" << *exitStatus_ << ") without showing " << what << "\n"
                   << screenDump();
        auto left = timeLeft(end);
        if (left.count() == 0)
            return testing::AssertionFailure() << "after " << deadline.count()
                                               << " ms the screen does not show " << what << "\n"
                                               << screenDump();
        pollOnce(left);
    }
}

void PtyProgram::drain() {
    readAvailable();
    if (!exitStatus_)
        reap();
}

std::string PtyProgram::rowText(int row) const {
    std::string text;
    for (int column = 1; column <= columns_; ++column) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
        if (cell.chars[0] == 0xFFFFFFFFu)
            continue;  // the right half of a wide character
        if (cell.chars[0] == 0) {
            text += ' ';
            continue;
        }
        // A cell can hold a base character followed by combining marks; a zero ends the list
        // unless the array is full.
        for (int index = 0; index < VTERM_MAX_CHARS_PER_CELL && cell.chars[index] != 0; ++index)
            appendUtf8(text, cell.chars[index]);
    }
    // On a blank row the search gives npos, and adding 1 wraps to 0, so the whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

ScreenCell PtyProgram::cell(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    ScreenCell result;
    if (cell.chars[0] == 0 || cell.chars[0] == 0xFFFFFFFFu)
        result.character = " ";
    else
        for (int index = 0; index < VTERM_MAX_CHARS_PER_CELL && cell.chars[index] != 0; ++index)
            appendUtf8(result.character, cell.chars[index]);
    result.bold = cell.attrs.bold != 0;
    if (VTERM_COLOR_IS_INDEXED(&cell.fg))
        result.colour = cell.fg.indexed.idx;
    // Copies are converted, because the conversion overwrites a colour's palette index with RGB
    // values.
    VTermColor foreground = cell.fg;
    VTermColor background = cell.bg;
    vterm_screen_convert_color_to_rgb(screen_, &foreground);
    vterm_screen_convert_color_to_rgb(screen_, &background);
    bool lightBackground = brightness(background) > brightness(foreground);
    // The two effects cancel out: black on white counts as reverse, but with the reverse attribute
    // as well it is seen as white on black and does not.
    result.reverse = (cell.attrs.reverse != 0) != lightBackground;
    return result;
}

bool PtyProgram::penIsPlain() const {
    const VTermState* state = vterm_obtain_state(vterm_);
    for (VTermAttr attr :
         {VTERM_ATTR_BOLD, VTERM_ATTR_UNDERLINE, VTERM_ATTR_BLINK, VTERM_ATTR_REVERSE}) {
        VTermValue value{};
        vterm_state_get_penattr(state, attr, &value);
        // Underline is a number, for its style, while the other three attributes are booleans.
        bool set = attr == VTERM_ATTR_UNDERLINE ? value.number != 0 : value.boolean != 0;
        if (set)
            return false;
    }
    VTermValue foreground{};
    VTermValue background{};
    vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &foreground);
    vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &background);
    // This tests the default flag, not the shade, so a colour set explicitly is not plain even if
    // it looks the same.
    return VTERM_COLOR_IS_DEFAULT_FG(&foreground.color) &&
           VTERM_COLOR_IS_DEFAULT_BG(&background.color);
}

CursorState PtyProgram::cursor() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    // The position comes from the emulator, the visibility from the last change termProp was told
    // of.
    return CursorState{position.row + 1, position.col + 1, cursorVisible_};
}

std::string PtyProgram::screenDump() const {
    std::ostringstream out;
    CursorState at = cursor();
    out << "screen " << rows_ << "x" << columns_ << ", cursor at row " << at.row << " column "
        << at.column << (at.visible ? " (shown)" : " (hidden)") << ":\n";
    for (int row = 1; row <= rows_; ++row) {
        out << (row < 10 ? " " : "") << row << "|" << rowText(row) << "\n";
    }
    return out.str();
}

void PtyProgram::resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    // The emulator changes first, so what the program redraws after SIGWINCH meets a screen of the
    // new size.
    vterm_set_size(vterm_, rows, columns);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);
}

std::optional<ExitStatus> PtyProgram::waitForExit(std::chrono::milliseconds deadline) {
    auto end = Clock::now() + deadline;
    for (;;) {
        drain();
        if (exitStatus_)
            return exitStatus_;
        auto left = timeLeft(end);
        // Running out of time leaves the program running, so a caller can wait again or send a
        // signal.
        if (left.count() == 0)
            return std::nullopt;
        pollOnce(left);
    }
}

void PtyProgram::sendSignal(int signalNumber) {
    if (!exitStatus_)
        kill(pid_, signalNumber);
}

bool PtyProgram::isStopped() const {
    if (exitStatus_)
        return false;
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The state letter stands two places after the parenthesis that closes the program's name: in
    // "42 (sh) T" these are positions 6 and 8. The search runs from the end because the name may
    // contain parentheses itself. T is stopped by a signal, t by a tracer.
    std::size_t afterName = text.rfind(')');
    return afterName != std::string::npos && afterName + 2 < text.size() &&
           (text[afterName + 2] == 'T' || text[afterName + 2] == 't');
}

void PtyProgram::releaseAnswers() {
    // Cleared first, so answers that arise while the held ones are being sent queue up behind them
    // instead of being held again.
    holdAnswers_ = false;
    type(std::exchange(heldAnswers_, {}));
}

termios PtyProgram::currentModes() const {
    termios modes{};
    tcgetattr(slave_, &modes);
    return modes;
}

void PtyProgram::pollOnce(std::chrono::milliseconds wait) {
    if (exitStatus_)
        return;
    pollfd fds[2] = {{master_, POLLIN, 0}, {pidfd_, POLLIN, 0}};
    // Asked for only when something is queued; a terminal with room is always writable, and poll
    // would return at once every time.
    if (!pendingInput_.empty())
        fds[0].events |= POLLOUT;
    int ready = poll(fds, 2, static_cast<int>(wait.count()));
    // An interrupted poll leaves revents at zero, so nothing is handled and the caller's loop
    // tries again with the time that is left.
    if (ready < 0 && errno != EINTR)
        failSystem("poll");
    if (fds[0].revents & POLLOUT)
        writePending();
    if (fds[0].revents & POLLIN)
        readAvailable();
    if (fds[1].revents & POLLIN)
        reap();
}

void PtyProgram::readAvailable() {
    char buffer[8192];
    for (;;) {
        ssize_t got = read(master_, buffer, sizeof buffer);
        if (got > 0) {
            // Counts the bytes as the program wrote them, before feed widens any for Latin-1.
            bytesReceived_ += static_cast<std::uint64_t>(got);
            feed(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        return;  // EAGAIN: nothing more for now
    }
}

void PtyProgram::writePending() {
    while (!pendingInput_.empty()) {
        ssize_t put = write(master_, pendingInput_.data(), pendingInput_.size());
        if (put > 0) {
            // The kernel may take only part; the rest keeps its order and waits for the next
            // POLLOUT.
            pendingInput_.erase(0, static_cast<std::size_t>(put));
            continue;
        }
        if (put < 0 && errno == EINTR)
            continue;
        return;
    }
}

void PtyProgram::reap() {
    int status = 0;
    rusage usage{};
    // WNOHANG returns at once while the program is running. wait4 also gives the resource usage of
    // this one child, whose ru_maxrss is in kilobytes on Linux. Stops are not reported without
    // WUNTRACED, so isStopped looks in /proc instead.
    pid_t done = wait4(pid_, &status, WNOHANG, &usage);
    if (done != pid_)
        return;
    ExitStatus result;
    if (WIFEXITED(status))
        result.code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    peakMemoryKilobytes_ = usage.ru_maxrss;
    // What the program wrote last is still in the terminal's buffer.
    readAvailable();
    // Set after the last read, so whoever sees the status also finds the final screen.
    exitStatus_ = result;
}

void PtyProgram::feed(const char* bytes, std::size_t length) {
    if (latin1_) {
        std::string characters;
        // The emulator expects UTF-8, so each byte is encoded as the code point of the same value:
        // E9 is passed on as C3 A9. The unsigned cast keeps bytes from 0x80 up from becoming huge
        // code points where char is signed.
        for (std::size_t index = 0; index < length; ++index)
            appendUtf8(characters, static_cast<unsigned char>(bytes[index]));
        vterm_input_write(vterm_, characters.data(), characters.size());
    } else {
        vterm_input_write(vterm_, bytes, length);
    }
    // Answers to the program's queries (cursor position, device attributes) go back at once.
    if (!pendingInput_.empty())
        writePending();
}

}  // namespace duplora
