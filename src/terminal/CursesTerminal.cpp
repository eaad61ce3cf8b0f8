#include "terminal/CursesTerminal.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string_view>

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

#include "console/CellGlyphs.h"
#include "core/CodePage437.h"
#include "core/Error.h"
#include "core/Sizes.h"
#include "core/WriteAll.h"
#include "terminal/TerminalType.h"

extern char** environ;

namespace duplora {
namespace {

constexpr int kEscapeDelayMilliseconds = 25;
// How long the rest of a late answer may take to follow its first byte, and how long after
// the request an answer may still come at all.
constexpr int kAnswerRestMilliseconds = 100;
constexpr std::chrono::seconds kLateAnswerWait{10};
// How long a terminal may take to answer the device attributes request.
constexpr int kAnswerWaitMilliseconds = 300;
// Times in a row the terminal may be readable without giving a key before it counts as gone.
constexpr int kMaxEmptyReads = 64;

// Signals that end the program: the next wait for a key ends with TerminalClosed, so that
// the program closes as it does when told to stop.
constexpr int kStopSignals[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,
                                SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE};
// Signals after which the program cannot go on (a fault, an abort): the handler gives the
// terminal back and the signal ends the program.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// What the handlers write into the self-pipe besides the signal numbers: the program was
// continued after a stop, and its screen must be drawn again.
constexpr unsigned char kContinued = 0xFF;

// The one piece of state a signal handler can reach: where to report the signal, and what
// puts the terminal back should the program not come to read it.
struct SignalHook {
    volatile std::sig_atomic_t pendingSignal = 0;
    int pipeWrite = -1;
    int ttyFd = -1;
    termios foundModes{};
    char farewell[256] = {};
    std::size_t farewellLength = 0;
    struct sigaction previousStop[std::size(kStopSignals)] = {};
    struct sigaction previousFatal[std::size(kFatalSignals)] = {};
    struct sigaction previousResize = {};
    struct sigaction previousSuspend = {};
    std::atomic<CursesTerminal::CrashKeeper> keeper{nullptr};
};
SignalHook signalHook;

// Room for the handler of a fault when the fault is the stack's own end.
constexpr std::size_t kSignalStackSize = 64 * 1024;
alignas(16) char signalStack[kSignalStackSize];

// Keeps the work, gives the terminal back and says what was kept: the handler's way out.
void keepWorkAndRestore() {
    std::string_view note;
    if (CursesTerminal::CrashKeeper keeper = signalHook.keeper.load())
        note = keeper();
    CursesTerminal::restoreAfterSignal();
    if (!note.empty()) {
        [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, note.data(), note.size());
        written = ::write(STDERR_FILENO, "\n", 1);
    }
}

extern "C" void onStopSignal(int signalNumber) {
    int savedErrno = errno;
    if (signalHook.pendingSignal != 0) {
        // The first one is still unseen: the program is not reading keys, so give the
        // terminal back here and let the signal end it.
        keepWorkAndRestore();
        std::signal(signalNumber, SIG_DFL);
        std::raise(signalNumber);
    }
    signalHook.pendingSignal = signalNumber;
    unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] ssize_t written = ::write(signalHook.pipeWrite, &byte, 1);
    errno = savedErrno;
}

// The program is ending abnormally (a fault, or an abort as after an uncaught exception):
// keep the work and give the terminal back before it goes.
extern "C" void onFatalSignal(int signalNumber) {
    keepWorkAndRestore();
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

// Job control stops the program (SIGTSTP): the shell gets its terminal as it was, and once
// the program is continued it takes the terminal again and draws its screen anew. The stop
// itself is SIGSTOP, which stops even a program whose process group has no shell to
// report to.
extern "C" void onSuspend(int) {
    int savedErrno = errno;
    termios programModes{};
    bool haveModes = signalHook.ttyFd >= 0 && tcgetattr(signalHook.ttyFd, &programModes) == 0;
    CursesTerminal::restoreAfterSignal();
    std::raise(SIGSTOP);
    if (haveModes)
        tcsetattr(signalHook.ttyFd, TCSANOW, &programModes);
    unsigned char byte = kContinued;
    [[maybe_unused]] ssize_t written = ::write(signalHook.pipeWrite, &byte, 1);
    errno = savedErrno;
}

extern "C" void onResize(int) {
    int savedErrno = errno;
    unsigned char byte = SIGWINCH;
    [[maybe_unused]] ssize_t written = ::write(signalHook.pipeWrite, &byte, 1);
    errno = savedErrno;
}

// Curses key codes and the PC keys they stand for. Keypad and shifted variants give the
// plain key, as on the PC.
struct KeyMapping {
    int curses;
    KeyCode key;
};
// clang-format off
constexpr KeyMapping kKeyMappings[] = {
    {KEY_UP, keys::kUp},         {KEY_DOWN, keys::kDown},         {KEY_LEFT, keys::kLeft},
    {KEY_RIGHT, keys::kRight},   {KEY_HOME, keys::kHome},         {KEY_END, keys::kEnd},
    {KEY_IC, keys::kInsert},     {KEY_DC, keys::kDelete},         {KEY_PPAGE, keys::kPageUp},
    {KEY_NPAGE, keys::kPageDown}, {KEY_A1, keys::kHome},          {KEY_A3, keys::kPageUp},
    {KEY_C1, keys::kEnd},        {KEY_C3, keys::kPageDown},       {KEY_FIND, keys::kHome},
    {KEY_SELECT, keys::kEnd},    {KEY_SLEFT, keys::kLeft},        {KEY_SRIGHT, keys::kRight},
    {KEY_SHOME, keys::kHome},    {KEY_SEND, keys::kEnd},          {KEY_SIC, keys::kInsert},
    {KEY_SDC, keys::kDelete},    {KEY_BACKSPACE, keys::kBackspace}, {KEY_ENTER, keys::kEnter},
    {KEY_F(1), -59},             {KEY_F(2), -60},                 {KEY_F(3), -61},
    {KEY_F(4), -62},             {KEY_F(5), -63},                 {KEY_F(6), -64},
    {KEY_F(7), -65},             {KEY_F(8), -66},                 {KEY_F(9), -67},
    {KEY_F(10), -68},            {KEY_F(11), keys::kF11},         {KEY_F(12), keys::kF12},
};
// clang-format on

// What terminals send for these keys in either cursor key mode, whatever their description
// says, so that a terminal that ignores the switch to keypad mode, or describes itself as
// another, still gives working arrows and function keys.
struct KeySequence {
    const char* sequence;
    int curses;
};
// clang-format off
constexpr KeySequence kKeySequences[] = {
    {"\x1b[A", KEY_UP},      {"\x1b[B", KEY_DOWN},     {"\x1b[C", KEY_RIGHT},
    {"\x1b[D", KEY_LEFT},    {"\x1bOA", KEY_UP},       {"\x1bOB", KEY_DOWN},
    {"\x1bOC", KEY_RIGHT},   {"\x1bOD", KEY_LEFT},     {"\x1b[H", KEY_HOME},
    {"\x1b[F", KEY_END},     {"\x1bOH", KEY_HOME},     {"\x1bOF", KEY_END},
    {"\x1b[1~", KEY_HOME},   {"\x1b[4~", KEY_END},     {"\x1b[7~", KEY_HOME},
    {"\x1b[8~", KEY_END},    {"\x1b[2~", KEY_IC},      {"\x1b[3~", KEY_DC},
    {"\x1b[5~", KEY_PPAGE},  {"\x1b[6~", KEY_NPAGE},   {"\x1bOP", KEY_F(1)},
    {"\x1bOQ", KEY_F(2)},    {"\x1bOR", KEY_F(3)},     {"\x1bOS", KEY_F(4)},
    {"\x1b[11~", KEY_F(1)},  {"\x1b[12~", KEY_F(2)},   {"\x1b[13~", KEY_F(3)},
    {"\x1b[14~", KEY_F(4)},  {"\x1b[[A", KEY_F(1)},    {"\x1b[[B", KEY_F(2)},
    {"\x1b[[C", KEY_F(3)},   {"\x1b[[D", KEY_F(4)},    {"\x1b[[E", KEY_F(5)},
    {"\x1b[15~", KEY_F(5)},  {"\x1b[17~", KEY_F(6)},   {"\x1b[18~", KEY_F(7)},
    {"\x1b[19~", KEY_F(8)},  {"\x1b[20~", KEY_F(9)},   {"\x1b[21~", KEY_F(10)},
    {"\x1b[23~", KEY_F(11)}, {"\x1b[24~", KEY_F(12)},
};
// clang-format on

// Shifted, controlled and Alt function keys, which terminals send as further function key
// numbers (xterm: F13 is Shift+F1, F25 Ctrl+F1, F49 Alt+F1), and the PC codes they have.
struct FunctionKeyBlock {
    int firstCurses;
    KeyCode firstPc;
};
// clang-format off
constexpr FunctionKeyBlock kFunctionKeyBlocks[] = {
    {KEY_F(13), -84},   // Shift+F1 to Shift+F10
    {KEY_F(25), -94},   // Ctrl+F1 to Ctrl+F10
    {KEY_F(49), -104},  // Alt+F1 to Alt+F10
};
// clang-format on

// Keys with Ctrl that curses knows only by their terminfo names.
struct NamedKey {
    std::string_view name;
    KeyCode key;
};
// clang-format off
constexpr NamedKey kNamedKeys[] = {
    {"kLFT5", -115}, {"kRIT5", -116}, {"kEND5", -117}, {"kNXT5", -118},
    {"kHOM5", -119}, {"kPRV5", -132}, {"kUP5", -141},  {"kDN5", -145},
    {"kIC5", -146},  {"kDC5", -147},
};
// clang-format on

// Every key the terminal reports gives one key: those without a PC code of their own give
// kOtherExtended, which no dialogue takes for anything but "a key".
KeyCode extendedKeyFor(int curses) {
    for (const KeyMapping& mapping : kKeyMappings)
        if (mapping.curses == curses)
            return mapping.key;
    if (curses == KEY_BTAB)
        return -15;
    for (const FunctionKeyBlock& block : kFunctionKeyBlocks)
        if (curses >= block.firstCurses && curses < block.firstCurses + 10)
            return block.firstPc - (curses - block.firstCurses);
    if (const char* name = keyname(curses)) {
        for (const NamedKey& named : kNamedKeys)
            if (named.name == name)
                return named.key;
    }
    return keys::kOtherExtended;
}

std::optional<KeyCode> keyCodeFor(int kind, wint_t value) {
    if (kind == KEY_CODE_YES) {
        if (value == KEY_MOUSE)
            return std::nullopt;
        return extendedKeyFor(static_cast<int>(value));
    }
    if (value == 8 || value == 127)
        return keys::kBackspace;
    if (value == '\n' || value == '\r')
        return keys::kEnter;
    if (value == 0)
        return std::nullopt;
    if (value < 32)
        return static_cast<KeyCode>(value);
    if (auto byte = typedByteOf(static_cast<char32_t>(value)))
        return *byte;
    return std::nullopt;
}

// Curses answers "absent" and "cancelled" for capabilities in two ways.
// The colour pairs of the cells that stand out; pair 0 is the terminal's own colours.
constexpr short kYellowPair = 1;
constexpr short kCyanPair = 2;
constexpr short kMagentaPair = 3;

short colourPairOf(CellColour colour) {
    switch (colour) {
    case CellColour::Default:
        return 0;
    case CellColour::Yellow:
        return kYellowPair;
    case CellColour::Cyan:
        return kCyanPair;
    case CellColour::Magenta:
        return kMagentaPair;
    }
    return 0;
}

const char* capability(const char* name) {
    char* value = tigetstr(const_cast<char*>(name));
    if (value == nullptr || value == reinterpret_cast<char*>(-1))
        return nullptr;
    return value;
}

// The character itself where the locale's character set has it, else a question mark.
char32_t shownCharacter(char32_t character, bool utf8) {
    if (utf8 || character < 0x80)
        return character;
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    if (std::wcrtomb(bytes, static_cast<wchar_t>(character), &state) ==
        static_cast<std::size_t>(-1))
        return U'?';
    return character;
}

std::vector<std::string> environmentEntries() {
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        entries.emplace_back(*entry);
    return entries;
}

// Asks the terminal for its largest sixel image and its device attributes, before curses takes over
// its input, and gives all it answered up to the attributes. Every terminal answers the
// attributes, and in order, so they end the wait. Keys typed meanwhile are kept in typeahead.
std::string askDeviceAttributes(int ttyFd, std::string& typeahead) {
    termios modes{};
    if (tcgetattr(ttyFd, &modes) != 0)
        return {};
    termios quiet = modes;
    quiet.c_lflag &= ~(ICANON | ECHO);
    quiet.c_cc[VMIN] = 0;
    quiet.c_cc[VTIME] = 0;
    tcsetattr(ttyFd, TCSANOW, &quiet);
    std::string answer;
    constexpr std::string_view kRequests = "\x1b[?2;4;0S\x1b[c";
    if (::write(ttyFd, kRequests.data(), kRequests.size()) ==
        static_cast<ssize_t>(kRequests.size())) {
        std::string received;
        for (;;) {
            pollfd ready{ttyFd, POLLIN, 0};
            if (poll(&ready, 1, kAnswerWaitMilliseconds) <= 0)
                break;
            char bytes[64];
            ssize_t count = ::read(ttyFd, bytes, sizeof bytes);
            if (count <= 0)
                break;
            received.append(bytes, static_cast<std::size_t>(count));
            if (auto attributes = primaryAttributesIn(received)) {
                std::size_t start = std::min(received.find("\x1b[?"), attributes->first);
                answer = received.substr(start, attributes->second - start);
                typeahead = received.substr(0, start) + received.substr(attributes->second);
                received.clear();
                break;
            }
        }
        typeahead += received;
    }
    tcsetattr(ttyFd, TCSANOW, &modes);
    return answer;
}

// The rows of the text screen as lines in the locale's characters, trailing blanks and blank
// rows at the end left out.
std::string lastScreenText(const CellGrid& grid, bool utf8) {
    std::vector<std::string> lines;
    for (int row = 1; row <= kRows; ++row) {
        std::string line;
        for (int column = 1; column <= kColumns; ++column) {
            char32_t character = displayCharacterOf(grid.at(row, column).byte);
            if (utf8 || character < 0x80) {
                appendUtf8(line, character);
                continue;
            }
            // A character the locale lacks is a question mark, as on the screen.
            char bytes[MB_LEN_MAX];
            std::mbstate_t state{};
            std::size_t length = std::wcrtomb(bytes, static_cast<wchar_t>(character), &state);
            if (length == static_cast<std::size_t>(-1))
                line += '?';
            else
                line.append(bytes, length);
        }
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back(line);
    }
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

void appendCapability(std::string& bytes, const char* name) {
    if (const char* value = capability(name))
        bytes += value;
}

// Takes the stop, resize, suspend and fatal signals for the terminal on ttyFd, whose
// handlers wake the wait for keys through pipeWrite. Installed before curses starts, so that
// curses leaves these signals to us.
void installSignalHandlers(int ttyFd, int pipeWrite) {
    tcgetattr(ttyFd, &signalHook.foundModes);
    signalHook.ttyFd = ttyFd;
    signalHook.pipeWrite = pipeWrite;
    signalHook.pendingSignal = 0;
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    action.sa_handler = onStopSignal;
    for (std::size_t index = 0; index < std::size(kStopSignals); ++index)
        sigaction(kStopSignals[index], &action, &signalHook.previousStop[index]);
    action.sa_handler = onResize;
    sigaction(SIGWINCH, &action, &signalHook.previousResize);
    action.sa_handler = onSuspend;
    sigaction(SIGTSTP, &action, &signalHook.previousSuspend);
    // A fault runs its handler on a stack of its own where none is set up yet (a sanitizer
    // may have one), and no second fault or abort interrupts the handler.
    stack_t currentStack{};
    if (sigaltstack(nullptr, &currentStack) == 0 && (currentStack.ss_flags & SS_DISABLE) != 0) {
        stack_t ownStack{};
        ownStack.ss_sp = signalStack;
        ownStack.ss_size = sizeof signalStack;
        sigaltstack(&ownStack, nullptr);
    }
    action.sa_handler = onFatalSignal;
    action.sa_flags = SA_RESTART | SA_ONSTACK;
    for (int fatal : kFatalSignals)
        sigaddset(&action.sa_mask, fatal);
    for (std::size_t index = 0; index < std::size(kFatalSignals); ++index)
        sigaction(kFatalSignals[index], &action, &signalHook.previousFatal[index]);
}

// What a signal handler writes to give the terminal back: attributes (and colours, when they
// were started) off, the cursor shown, the keypad and the alternate screen left. Taken from the
// terminal's capabilities now, since a handler may not ask curses.
void keepFarewellForSignals(bool colours) {
    std::string farewell = "\r\n";
    appendCapability(farewell, "sgr0");
    if (colours)
        appendCapability(farewell, "op");
    appendCapability(farewell, "cnorm");
    appendCapability(farewell, "rmkx");
    appendCapability(farewell, "rmcup");
    farewell = farewell.substr(0, sizeof signalHook.farewell);
    std::memcpy(signalHook.farewell, farewell.data(), farewell.size());
    signalHook.farewellLength = farewell.size();
}

}  // namespace

bool takeLocaleCharacters() {
    const char* chosen = std::setlocale(LC_CTYPE, "");
    std::string_view codeset = nl_langinfo(CODESET);
    if (codeset == "UTF-8")
        return true;
    if (chosen != nullptr && codeset != "ANSI_X3.4-1968")
        return false;
    std::setlocale(LC_CTYPE, "C.UTF-8");
    return true;
}

CursesTerminal::CursesTerminal() {
    utf8_ = takeLocaleCharacters();
    openTerminal();
    const std::string typedEarly = learnWhatTheTerminalDraws();
    installSignalHandlers(ttyFd_, pipeWrite_);
    startCurses(typedEarly);
    startCellColours();
    keepFarewellForSignals(terminalLooks_.colour);
    curs_set(0);
    screenLost_ = true;
}

void CursesTerminal::startCellColours() {
    // Only a terminal that draws the picture in cells gets colours, for its symbols and strands.
    if (encoder_->form() != PictureForm::Cells)
        return;
    terminalLooks_ = terminalLooksFor(environmentEntries(), has_colors(),
                                      capability("rev") != nullptr, capability("bold") != nullptr);
    if (terminalLooks_.colour && (start_color() != OK || use_default_colors() != OK))
        terminalLooks_.colour = false;
    if (!terminalLooks_.colour)
        return;
    init_pair(kYellowPair, COLOR_YELLOW, -1);
    init_pair(kCyanPair, COLOR_CYAN, -1);
    init_pair(kMagentaPair, COLOR_MAGENTA, -1);
}

void CursesTerminal::openTerminal() {
    ttyFd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (ttyFd_ < 0)
        throw NoTerminal("there is no terminal to run on");
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_NONBLOCK | O_CLOEXEC) != 0) {
        ::close(ttyFd_);
        throw NoTerminal("the terminal cannot be watched for signals");
    }
    pipeRead_ = pipeEnds[0];
    pipeWrite_ = pipeEnds[1];
}

std::string CursesTerminal::learnWhatTheTerminalDraws() {
    std::vector<std::string> environment = environmentEntries();
    std::string typedEarly;
    SixelAnswer sixelAnswer = SixelAnswer::None;
    // xterm draws sixels only when set up as a VT340 or the like, which its environment does
    // not show: ask it.
    if (asksWhetherSixelsAreDrawn(environment)) {
        std::string answers = askDeviceAttributes(ttyFd_, typedEarly);
        // A slow terminal answers after the wait: its answer must not count as typed keys.
        if (!primaryAttributesIn(answers).has_value())
            lateAnswerUntil_ = std::chrono::steady_clock::now() + kLateAnswerWait;
        if (answerListsSixels(answers))
            sixelAnswer = SixelAnswer::DrawsSixels;
        imageLimit_ = sixelLimitOf(answers).value_or(PixelLimit{});
    }
    encoder_ = std::make_unique<PictureEncoder>(environment, sixelAnswer);
    cellGlyphs_ = cellGlyphsFor(environment, utf8_);
    return typedEarly;
}

void CursesTerminal::startCurses(const std::string& typedEarly) {
    output_ = fdopen(dup(ttyFd_), "w");
    input_ = fdopen(dup(ttyFd_), "r");
    if (output_ != nullptr && input_ != nullptr) {
        const char* ownType = std::getenv("TERM");
        std::string type = usableTerminalType(ownType != nullptr ? ownType : "");
        if (!type.empty())
            screen_ = newterm(type.c_str(), output_, input_);
    }
    if (screen_ == nullptr || capability("cup") == nullptr) {
        std::string reason = screen_ == nullptr ? "the terminal's type is unknown"
                                                : "the terminal cannot place its cursor";
        if (screen_ != nullptr) {
            endwin();
            delscreen(screen_);
            screen_ = nullptr;
        }
        closed_ = true;
        release();
        throw NoTerminal(reason);
    }
    set_term(screen_);
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    // Curses would otherwise cut a screen update short when keys are waiting, and a screen
    // left half drawn is not drawn again while its grid stays the same.
    typeahead(-1);
    set_escdelay(kEscapeDelayMilliseconds);
    // Keys are read through a pad: curses refreshes an ordinary window it reads keys from,
    // which would draw the text screen over a picture.
    keyPad_ = newpad(1, 1);
    keypad(keyPad_, TRUE);
    nodelay(keyPad_, TRUE);
    for (const KeySequence& key : kKeySequences)
        define_key(key.sequence, key.curses);
    for (auto byte = typedEarly.rbegin(); byte != typedEarly.rend(); ++byte)
        ungetch(static_cast<unsigned char>(*byte));
}

CursesTerminal::~CursesTerminal() {
    if (!closed_) {
        try {
            close(Farewell::ClearScreen);
        } catch (...) {
        }
    }
    release();
}

void CursesTerminal::release() {
    if (screen_ != nullptr)
        delscreen(screen_);
    screen_ = nullptr;
    if (output_ != nullptr)
        std::fclose(output_);
    output_ = nullptr;
    if (input_ != nullptr)
        std::fclose(input_);
    input_ = nullptr;
    if (pipeWrite_ >= 0 && signalHook.pipeWrite == pipeWrite_) {
        for (std::size_t index = 0; index < std::size(kStopSignals); ++index)
            sigaction(kStopSignals[index], &signalHook.previousStop[index], nullptr);
        for (std::size_t index = 0; index < std::size(kFatalSignals); ++index)
            sigaction(kFatalSignals[index], &signalHook.previousFatal[index], nullptr);
        sigaction(SIGWINCH, &signalHook.previousResize, nullptr);
        sigaction(SIGTSTP, &signalHook.previousSuspend, nullptr);
        signalHook.ttyFd = -1;
        signalHook.pipeWrite = -1;
    }
    for (int* fd : {&pipeRead_, &pipeWrite_, &ttyFd_}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void CursesTerminal::keepOnCrash(CrashKeeper keeper) {
    signalHook.keeper.store(keeper);
}

void CursesTerminal::restoreAfterSignal() {
    if (signalHook.ttyFd < 0)
        return;
    tcsetattr(signalHook.ttyFd, TCSANOW, &signalHook.foundModes);
    [[maybe_unused]] ssize_t written =
        ::write(signalHook.ttyFd, signalHook.farewell, signalHook.farewellLength);
}

void CursesTerminal::show(const CellGrid& grid, CellPos cursor, bool cursorVisible) {
    // The console shows its grid before every poll for a key; most polls change nothing.
    if (!showingPicture_ && !screenLost_ && cursor == cursor_ && cursorVisible == cursorVisible_ &&
        grid == grid_)
        return;
    grid_ = grid;
    cursor_ = cursor;
    cursorVisible_ = cursorVisible;
    if (showingPicture_) {
        showingPicture_ = false;
        leavePicture();
    }
    redraw();
}

void CursesTerminal::showPicture(const IndexedImage& picture) {
    picturePixels_.assign(picture.pixels.begin(), picture.pixels.end());
    pictureWidth_ = picture.width;
    pictureHeight_ = picture.height;
    pictureCharacters_.clear();
    if (encoder_->form() == PictureForm::Cells && picture.cells != nullptr) {
        pictureCharacters_ = cellCharactersOf(picture, cellGlyphs_, lineSymbolsFor(cellGlyphs_));
        pictureLooks_ = cellLooksOf(picture);
    }
    showingPicture_ = true;
    try {
        drawPicture();
    } catch (...) {
        showingPicture_ = false;
        redraw();
        throw;
    }
}

std::optional<KeyCode> CursesTerminal::nextKey(bool wait) {
    int emptyReads = 0;
    for (;;) {
        takeSignals();
        wint_t value = 0;
        int kind = wget_wch(keyPad_, &value);
        if (kind == ERR) {
            if (!wait)
                return std::nullopt;
            if (waitForInput() && ++emptyReads > kMaxEmptyReads)
                throw TerminalClosed(SIGHUP);
            continue;
        }
        emptyReads = 0;
        if (kind == OK && value == 0x1B && lateAnswerUntil_ &&
            std::chrono::steady_clock::now() < *lateAnswerUntil_ && skipLateAnswer())
            continue;
        if (kind == KEY_CODE_YES && value == KEY_RESIZE) {
            redraw();
            continue;
        }
        if (!showingPicture_ && tooSmall())
            continue;
        if (auto key = keyCodeFor(kind, value))
            return key;
    }
}

bool CursesTerminal::skipLateAnswer() {
    // What follows the escape: "[?", then digits and semicolons, then "c" for the device
    // attributes or "S" for the largest sixel image. Anything else was typed, and is given
    // back to be read as keys.
    std::vector<std::pair<int, wint_t>> read;
    auto matches = [&]() -> std::optional<bool> {
        for (std::size_t index = 0; index < read.size(); ++index) {
            if (read[index].first != OK)
                return false;
            wint_t value = read[index].second;
            if (index == 0 && value != '[')
                return false;
            if (index == 1 && value != '?')
                return false;
            if (index >= 2 && (value == 'c' || value == 'S'))
                return true;
            if (index >= 2 && !(value == ';' || (value >= '0' && value <= '9')))
                return false;
        }
        return std::nullopt;
    };
    for (;;) {
        std::optional<bool> whole = matches();
        if (whole == std::optional<bool>(true)) {
            if (read.back().second == 'c')
                lateAnswerUntil_.reset();
            return true;
        }
        if (whole == std::optional<bool>(false) || read.size() > 64)
            break;
        wint_t value = 0;
        int kind = wget_wch(keyPad_, &value);
        if (kind == ERR) {
            pollfd ready{fileno(input_), POLLIN, 0};
            if (poll(&ready, 1, kAnswerRestMilliseconds) <= 0)
                break;
            continue;
        }
        read.emplace_back(kind, value);
    }
    for (auto entry = read.rbegin(); entry != read.rend(); ++entry) {
        if (entry->first == KEY_CODE_YES)
            ungetch(static_cast<int>(entry->second));
        else
            unget_wch(static_cast<wchar_t>(entry->second));
    }
    return false;
}

void CursesTerminal::close(Farewell farewell) {
    if (closed_)
        return;
    closed_ = true;
    if (showingPicture_) {
        showingPicture_ = false;
        leavePicture();
    }
    if (farewell == Farewell::ClearScreen) {
        werase(stdscr);
        leaveok(stdscr, FALSE);
        wmove(stdscr, 0, 0);
        wnoutrefresh(stdscr);
        doupdate();
    } else {
        redraw();
    }
    curs_set(1);
    endwin();
    // With an alternate screen, curses has just brought back what the terminal showed before
    // the program, and the last screen is written after it; without one it simply stays.
    if (farewell == Farewell::KeepLastScreen && capability("rmcup") != nullptr)
        writeAll(ttyFd_, lastScreenText(grid_, utf8_));
    signalHook.ttyFd = -1;
}

void CursesTerminal::redraw() {
    if (showingPicture_) {
        // A terminal resized too small for any picture shows none until it grows again;
        // the view still ends with the next key.
        try {
            drawPicture();
        } catch (const Error&) {
            werase(stdscr);
            clearok(curscr, TRUE);
            wnoutrefresh(stdscr);
            doupdate();
            screenLost_ = true;
        }
        return;
    }
    if (screenLost_) {
        clearok(curscr, TRUE);
        screenLost_ = false;
    }
    if (tooSmall()) {
        werase(stdscr);
        drawEnlargeRequest();
        return;
    }
    drawGrid();
}

void CursesTerminal::drawEnlargeRequest() {
    // The size first, so that even a narrow terminal shows it.
    std::string request = "Terminal is " + std::to_string(COLS) + " by " + std::to_string(LINES) +
                          ": please enlarge it to 80 by 25.";
    mvwaddnstr(stdscr, 0, 0, request.c_str(), COLS);
    leaveok(stdscr, TRUE);
    curs_set(0);
    wnoutrefresh(stdscr);
    doupdate();
}

void CursesTerminal::drawGrid() {
    for (int row = 1; row <= kRows; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
            const Cell& cell = grid_.at(row, column);
            wchar_t text[2] = {
                static_cast<wchar_t>(shownCharacter(displayCharacterOf(cell.byte), utf8_)), 0};
            attr_t attributes = A_NORMAL;
            if (cell.colours.background != 0)
                attributes = A_REVERSE;
            else if (cell.colours.foreground >= 8)
                attributes = A_BOLD;
            cchar_t character;
            setcchar(&character, text, attributes, 0, nullptr);
            mvwadd_wch(stdscr, row - 1, column - 1, &character);
        }
    }
    if (cursorVisible_) {
        leaveok(stdscr, FALSE);
        wmove(stdscr, std::clamp(cursor_.row, 1, kRows) - 1,
              std::clamp(cursor_.column, 1, kColumns) - 1);
        wnoutrefresh(stdscr);
        doupdate();
        curs_set(1);
    } else {
        leaveok(stdscr, TRUE);
        curs_set(0);
        wnoutrefresh(stdscr);
        doupdate();
    }
}

void CursesTerminal::drawPicture() {
    if (!pictureCharacters_.empty()) {
        drawCellPicture();
        return;
    }
    winsize window{};
    ioctl(ttyFd_, TIOCGWINSZ, &window);
    TerminalSize size{COLS, LINES, 0, 0, imageLimit_};
    if (window.ws_col > 0 && window.ws_row > 0 && window.ws_xpixel > 0 && window.ws_ypixel > 0) {
        size.cellWidth = window.ws_xpixel / window.ws_col;
        size.cellHeight = window.ws_ypixel / window.ws_row;
    }
    IndexedImage picture{pictureWidth_, pictureHeight_, picturePixels_};
    std::string bytes = encoder_->encode(picture, size);
    werase(stdscr);
    clearok(curscr, TRUE);
    leaveok(stdscr, FALSE);
    wmove(stdscr, 0, 0);
    curs_set(0);
    wnoutrefresh(stdscr);
    doupdate();
    writeAll(ttyFd_, bytes);
    screenLost_ = true;
}

void CursesTerminal::drawCellPicture() {
    if (screenLost_) {
        clearok(curscr, TRUE);
        screenLost_ = false;
    }
    werase(stdscr);
    if (tooSmall()) {
        drawEnlargeRequest();
        return;
    }
    // In the middle of a larger terminal.
    int top = (LINES - kRows) / 2;
    int left = (COLS - kColumns) / 2;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const std::size_t index = static_cast<std::size_t>(row) * kColumns + column;
            char32_t character = pictureCharacters_[index];
            wchar_t text[2] = {static_cast<wchar_t>(shownCharacter(character, utf8_)), 0};
            const CellAttributes look = cellAttributesOf(
                index < pictureLooks_.size() ? pictureLooks_[index] : CellLook::Plain,
                terminalLooks_);
            attr_t attributes = A_NORMAL;
            if (look.bold)
                attributes |= A_BOLD;
            if (look.reverse)
                attributes |= A_REVERSE;
            cchar_t cell;
            setcchar(&cell, text, attributes, colourPairOf(look.colour), nullptr);
            mvwadd_wch(stdscr, top + row, left + column, &cell);
        }
    }
    leaveok(stdscr, TRUE);
    curs_set(0);
    wnoutrefresh(stdscr);
    doupdate();
}

void CursesTerminal::leavePicture() {
    // A picture drawn in cells reaches beyond the text screen in a larger terminal.
    werase(stdscr);
    // A kitty image lives apart from the text cells and outlasts a cleared screen.
    if (encoder_->form() == PictureForm::Kitty)
        writeAll(ttyFd_, "\x1b_Ga=d\x1b\\");
    screenLost_ = true;
}

void CursesTerminal::followResize() {
    winsize window{};
    if (ioctl(ttyFd_, TIOCGWINSZ, &window) == 0 && window.ws_row > 0 && window.ws_col > 0)
        resizeterm(window.ws_row, window.ws_col);
    screenLost_ = true;
    redraw();
}

void CursesTerminal::takeSignals() {
    unsigned char signals[64];
    bool resized = false;
    bool continued = false;
    for (;;) {
        ssize_t count = ::read(pipeRead_, signals, sizeof signals);
        if (count <= 0)
            break;
        for (ssize_t index = 0; index < count; ++index) {
            resized = resized || signals[index] == SIGWINCH;
            continued = continued || signals[index] == kContinued;
        }
    }
    if (signalHook.pendingSignal != 0)
        throw TerminalClosed(signalHook.pendingSignal);
    if (continued) {
        // The handler gave the shell its screen; curses takes it back on the next update
        // after a temporary leave, and the terminal may have changed size meanwhile.
        endwin();
        resized = true;
    }
    if (resized)
        followResize();
}

bool CursesTerminal::tooSmall() const {
    return LINES < kRows || COLS < kColumns;
}

bool CursesTerminal::waitForInput() {
    pollfd watched[2] = {{fileno(input_), POLLIN, 0}, {pipeRead_, POLLIN, 0}};
    if (poll(watched, 2, -1) < 0) {
        if (errno == EINTR || errno == EAGAIN)
            return false;
        throw TerminalClosed(SIGHUP);
    }
    if (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL))
        throw TerminalClosed(SIGHUP);
    return (watched[0].revents & POLLIN) != 0;
}

}  // namespace duplora
