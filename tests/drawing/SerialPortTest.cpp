#include "drawing/SerialPort.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "console/Console.h"
#include "control/PlotDialogue.h"
#include "core/Error.h"
#include "core/ViewInfo.h"
#include "drawing/PlotFixtures.h"
#include "support/ScriptedTerminal.h"

namespace duplora {
namespace {

using namespace std::chrono_literals;
using plot_fixtures::demoPlot;
using plot_fixtures::demoView;
using plot_fixtures::kDemoFigureLineCount;
using plot_fixtures::kDemoLines;
using plot_fixtures::TemporaryDirectory;

// A pseudo-terminal pair: the port opens the slave by its name, the test reads what was sent
// from the master. The test keeps its own slave descriptor open, so that what the port sent
// stays readable after the port is closed.
class PseudoTerminal {
public:
    PseudoTerminal() {
        char name[256] = {};
        EXPECT_EQ(0, ::openpty(&master_, &slave_, name, nullptr, nullptr));
        slaveName_ = name;
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~PseudoTerminal() {
        ::close(master_);
        ::close(slave_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& slaveName() const { return slaveName_; }
    int slave() const { return slave_; }

    // What the port sent: reads until count bytes came, or until nothing more comes for a
    // while (a failing test then shows what arrived).
    std::string received(std::size_t count) {
        std::string bytes;
        char buffer[4096];
        while (bytes.size() < count) {
            pollfd entry{master_, POLLIN, 0};
            if (::poll(&entry, 1, 5000) != 1)
                break;
            ssize_t got = ::read(master_, buffer, sizeof buffer);
            if (got <= 0)
                break;
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
        return bytes + unreadNow();
    }

    // Whatever is waiting now, without waiting for more.
    std::string unreadNow() {
        std::string bytes;
        char buffer[4096];
        for (ssize_t got; (got = ::read(master_, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, static_cast<std::size_t>(got));
        return bytes;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slaveName_;
};

// CTS as a plotter would show it: on for the first `onFor` questions (all of them when
// negative), or off until the `offFor`-th question has been asked.
class ScriptedCts : public CtsLine {
public:
    static std::shared_ptr<ScriptedCts> alwaysOn() { return std::make_shared<ScriptedCts>(-1, 0); }
    static std::shared_ptr<ScriptedCts> neverOn() { return std::make_shared<ScriptedCts>(0, 0); }
    static std::shared_ptr<ScriptedCts> onFor(int questions) {
        return std::make_shared<ScriptedCts>(questions, 0);
    }
    static std::shared_ptr<ScriptedCts> offFor(int questions) {
        return std::make_shared<ScriptedCts>(-1, questions);
    }

    ScriptedCts(int onFor, int offFor) : onFor_(onFor), offFor_(offFor) {}
    bool clearToSend() override {
        const int asked = ++asked_;
        if (asked <= offFor_)
            return false;
        return onFor_ < 0 || asked <= onFor_;
    }

private:
    int onFor_;
    int offFor_;
    std::atomic<int> asked_{0};
};

int errorNumberOf(auto&& action) {
    try {
        action();
    } catch (const Error& error) {
        return error.number();
    }
    return 0;
}

TEST(SetPlotterLine, SevenBitsSpaceParityOneStopNoFlowControl) {
    struct termios attributes {};
    attributes.c_cflag = CS8 | PARODD | CSTOPB | CRTSCTS | HUPCL;
    attributes.c_iflag = IXON | IXOFF | ICRNL;
    attributes.c_oflag = OPOST | ONLCR;
    attributes.c_lflag = ICANON | ECHO | ISIG;
    setPlotterLine(attributes);

    EXPECT_EQ(static_cast<tcflag_t>(CS7), attributes.c_cflag & CSIZE);
    EXPECT_EQ(static_cast<tcflag_t>(PARENB | CMSPAR),
              attributes.c_cflag & (PARENB | CMSPAR | PARODD));
    EXPECT_EQ(0u, attributes.c_cflag & (CSTOPB | CRTSCTS | HUPCL));
    EXPECT_NE(0u, attributes.c_cflag & CLOCAL);
    EXPECT_NE(0u, attributes.c_cflag & CREAD);
    EXPECT_EQ(0u, attributes.c_iflag & (IXON | IXOFF | IXANY | ICRNL));
    EXPECT_EQ(0u, attributes.c_oflag & OPOST);
    EXPECT_EQ(0u, attributes.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_EQ(static_cast<speed_t>(B9600), cfgetospeed(&attributes));
    EXPECT_EQ(static_cast<speed_t>(B9600), cfgetispeed(&attributes));
}

// A pseudo-terminal keeps eight data bits without parity whatever it is told: the port then
// sends eight bits with the top one clear, the same frame on the line. The rest of the
// settings it keeps.
TEST(SerialPort, OpenSetsTheLine) {
    PseudoTerminal pty;
    SerialPort port(pty.slaveName(), 1000ms, ScriptedCts::alwaysOn());
    struct termios attributes {};
    ASSERT_EQ(0, ::tcgetattr(pty.slave(), &attributes));
    EXPECT_EQ(static_cast<speed_t>(B9600), cfgetospeed(&attributes));
    EXPECT_EQ(static_cast<tcflag_t>(CS8), attributes.c_cflag & CSIZE);
    EXPECT_EQ(0u, attributes.c_cflag & (PARENB | CSTOPB));
    EXPECT_NE(0u, attributes.c_cflag & CLOCAL);
    EXPECT_EQ(0u, attributes.c_cflag & CRTSCTS);
    EXPECT_EQ(0u, attributes.c_iflag & (IXON | IXOFF));
    EXPECT_EQ(0u, attributes.c_oflag & OPOST);
    EXPECT_EQ(0u, attributes.c_lflag & (ICANON | ECHO));
    port.close();
}

TEST(SerialPort, OnlySevenBitsReachTheLine) {
    PseudoTerminal pty;
    SerialPort port(pty.slaveName(), 1000ms, ScriptedCts::alwaysOn());
    port.write("LB\xC1\x82\xff\x7f;");
    port.close();
    EXPECT_EQ("LB\x41\x02\x7f\x7f;", pty.received(7));
}

TEST(SerialPort, MissingDevicesAreUnavailable) {
    TemporaryDirectory directory;
    { std::ofstream("plain") << "x"; }
    std::filesystem::create_directory("folder");
    // A pipe with no reader, as DUPLORA_COM1 might name by mistake: refused, never waited on.
    ASSERT_EQ(0, ::mkfifo("pipe", 0644));
    for (const char* device : {"ttyNothing", "plain", "folder", "/dev/null", "pipe", ""}) {
        EXPECT_EQ(68,
                  errorNumberOf([&] { SerialPort port(device, 10ms, ScriptedCts::alwaysOn()); }))
            << device;
    }
}

TEST(SerialPort, CloseWaitsUntilTheQueueIsSent) {
    PseudoTerminal pty;
    const std::string bytes(200, 'q');
    SerialPort port(pty.slaveName(), 60000ms, ScriptedCts::offFor(25));
    port.write(bytes);
    port.close();
    EXPECT_EQ(bytes, pty.received(bytes.size()));
}

TEST(SerialPort, EachCharacterWaitsForCts) {
    PseudoTerminal pty;
    std::string bytes;
    for (int index = 0; index < 300; ++index)
        bytes += static_cast<char>('a' + index % 26);
    SerialPort port(pty.slaveName(), 20ms, ScriptedCts::onFor(100));
    EXPECT_EQ(24, errorNumberOf([&] {
                  port.write(bytes);
                  port.write(bytes);
              }));
    EXPECT_EQ(bytes.substr(0, 100), pty.received(100));
    EXPECT_EQ(24, errorNumberOf([&] { port.close(); }));
}

// Without a CTS line given, the port asks its own; a device without modem lines has no CTS
// to give, so nothing is sent blind and the plot times out.
TEST(SerialPort, DeviceWithoutModemLinesNeverClearsToSend) {
    PseudoTerminal pty;
    SerialPort port(pty.slaveName(), 20ms);
    EXPECT_EQ(24,
              errorNumberOf([&] { port.write(std::string(SerialPort::kQueueCapacity + 1, 'x')); }));
    EXPECT_EQ("", pty.unreadNow());
}

TEST(SerialPort, TimeoutWhileClosingOnlyEndsTheWait) {
    PseudoTerminal pty;
    SerialPort port(pty.slaveName(), 20ms, ScriptedCts::neverOn());
    port.write("PA 4 , 249 ;\r");
    EXPECT_EQ(0, errorNumberOf([&] { port.close(); }));
    EXPECT_EQ("", pty.unreadNow());
}

TEST(SerialPort, PortOpensAgainAfterClose) {
    PseudoTerminal pty;
    for (const char* text : {"IN;\r", "SP0;\r"}) {
        SerialPort port(pty.slaveName(), 1000ms, ScriptedCts::alwaysOn());
        port.write(text);
        port.close();
        EXPECT_EQ(text, pty.received(std::string(text).size()));
    }
}

// What the program's thread is told when it is to stop while it waits.
struct Stopped {};

// The program is told to stop while it waits for a plotter that holds CTS off, far from the
// time-out: the wait ends at once with what the interruption threw, and the port is free.
TEST(SerialPort, InterruptionEndsTheWaitsForThePlotter) {
    struct WaitCase {
        const char* what;
        std::function<void(SerialPort&)> wait;
    };
    const WaitCase cases[] = {
        {"a write into a full queue",
         [](SerialPort& port) { port.write(std::string(SerialPort::kQueueCapacity + 1, 'x')); }},
        {"the close of a port with characters queued",
         [](SerialPort& port) {
             port.write("IN;\r");
             port.close();
         }},
    };
    PseudoTerminal pty;
    for (const auto& c : cases) {
        int asked = 0;
        bool stopped = false;
        try {
            SerialPort port(pty.slaveName(), 600000ms, ScriptedCts::neverOn(), [&asked] {
                if (++asked == 3)
                    throw Stopped{};
            });
            c.wait(port);
        } catch (const Stopped&) {
            stopped = true;
        }
        EXPECT_TRUE(stopped) << c.what;
        EXPECT_EQ(3, asked) << c.what;
        EXPECT_EQ("", pty.unreadNow()) << c.what;
    }
    SerialPort again(pty.slaveName(), 1000ms, ScriptedCts::alwaysOn());
    again.write("SP0;\r");
    again.close();
    EXPECT_EQ("SP0;\r", pty.received(5));
}

PlotSettings settingsFor(const PseudoTerminal& first, const PseudoTerminal& second,
                         std::shared_ptr<CtsLine> cts, std::chrono::milliseconds timeout) {
    PlotSettings settings;
    settings.serialDevices = {first.slaveName(), second.slaveName()};
    settings.ctsLine = std::move(cts);
    settings.ctsTimeout = timeout;
    return settings;
}

TEST(WritePlotToPort, DemoPlotWithCarriageReturns) {
    for (char key : {'1', '2'}) {
        PseudoTerminal first;
        PseudoTerminal second;
        ScriptedTerminal terminal{std::string(1, key)};
        Console console{terminal};
        ViewInfo view = demoView();

        EXPECT_EQ(
            PlotResult::Finished,
            writePlot(console, view, settingsFor(first, second, ScriptedCts::alwaysOn(), 1000ms)));

        PseudoTerminal& used = key == '1' ? first : second;
        PseudoTerminal& unused = key == '1' ? second : first;
        EXPECT_EQ(demoPlot("\r"), used.received(demoPlot("\r").size())) << key;
        EXPECT_EQ("", unused.unreadNow());
        EXPECT_EQ("", terminal.rowText(10));
        EXPECT_EQ("                Sending instructions to plotter.  Please wait...",
                  terminal.rowText(11));
        EXPECT_EQ(0, view.plotterCoordinates);
    }
}

TEST(WritePlotToPort, EscBeforeTheFirstRowSendsTheFigure) {
    PseudoTerminal first;
    PseudoTerminal second;
    ScriptedTerminal terminal{"1\x1b"};
    Console console{terminal};
    ViewInfo view = demoView();

    EXPECT_EQ(
        PlotResult::Abandoned,
        writePlot(console, view, settingsFor(first, second, ScriptedCts::alwaysOn(), 1000ms)));

    const std::string figure = plot_fixtures::joinedLines(
        std::begin(kDemoLines), std::begin(kDemoLines) + kDemoFigureLineCount, "\r");
    EXPECT_EQ(figure, first.received(figure.size()));
    EXPECT_EQ(0, view.plotterCoordinates);
}

// Remembers each screen it was shown.
class RecordingTerminal : public ScriptedTerminal {
public:
    using ScriptedTerminal::ScriptedTerminal;
    void show(const CellGrid& grid, CellPos cursor, bool cursorVisible) override {
        ScriptedTerminal::show(grid, cursor, cursorVisible);
        std::string screen;
        for (int row = 1; row <= 25; ++row)
            screen += rowText(row) + "\n";
        screens.push_back(screen);
    }
    std::vector<std::string> screens;
};

// While the first characters wait for CTS, the screen already says where they go.
TEST(WritePlotToPort, ScreenShowsTheDestinationBeforeThePlotterIsWaitedFor) {
    PseudoTerminal first;
    PseudoTerminal second;
    RecordingTerminal terminal{"1"};
    terminal.typeWhenWaited("k");
    Console console{terminal};
    ViewInfo view = demoView();
    writePlot(console, view, settingsFor(first, second, ScriptedCts::neverOn(), 20ms));

    ASSERT_LE(2u, terminal.screens.size());
    const std::string& beforeTheFailure = terminal.screens[terminal.screens.size() - 2];
    EXPECT_EQ(std::string("\n\n\n\n") +
                  "Enter:  the COM port number for sending plotting instructions (1 or 2),\n\n"
                  "        or 'F' to write plotting instructions to a file,\n\n"
                  "        or <ESC> to return to the Options Menu.\n\n"
                  "                Sending instructions to plotter.  Please wait...\n" +
                  std::string(14, '\n'),
              beforeTheFailure);
}

TEST(WritePlotToPort, PlotterThatNeverAnswersTimesOut) {
    PseudoTerminal first;
    PseudoTerminal second;
    ScriptedTerminal terminal{"1"};
    terminal.typeWhenWaited("k");
    Console console{terminal};
    ViewInfo view = demoView();
    const ViewInfo before = view;

    EXPECT_EQ(PlotResult::Finished,
              writePlot(console, view, settingsFor(first, second, ScriptedCts::neverOn(), 20ms)));

    EXPECT_EQ(0u, terminal.keysLeft());
    const int messageRow = console.cursorRow() - 1;
    EXPECT_EQ("Device timeout", terminal.rowText(messageRow));
    EXPECT_EQ(" Press any key to return to the Options Menu.", terminal.rowText(messageRow + 1));
    EXPECT_EQ("", first.unreadNow());
    EXPECT_EQ(before.modificationRowsByIndex, view.modificationRowsByIndex);
    EXPECT_EQ(0, view.plotterCoordinates);

    // The port is free again: the next plot goes through once the plotter answers.
    terminal.type("1");
    EXPECT_EQ(
        PlotResult::Finished,
        writePlot(console, view, settingsFor(first, second, ScriptedCts::alwaysOn(), 1000ms)));
    EXPECT_EQ(demoPlot("\r"), first.received(demoPlot("\r").size()));
}

// SIGTERM, or the terminal closing, while the plotter holds CTS off: the plot ends at once
// (not after the time-out) with TerminalClosed for main, which restores the terminal; the
// port is released and plotterCoordinates is 0 again.
TEST(WritePlotToPort, SignalDuringTheWaitEndsThePlotAtOnce) {
    for (int signalNumber : {SIGTERM, SIGHUP}) {
        PseudoTerminal first;
        PseudoTerminal second;
        ScriptedTerminal terminal{"1"};
        terminal.closeAfterChecks(2, signalNumber);
        Console console{terminal};
        ViewInfo view = demoView();
        int caught = 0;
        try {
            writePlot(console, view, settingsFor(first, second, ScriptedCts::neverOn(), 600000ms));
        } catch (const TerminalClosed& closed) {
            caught = closed.signalNumber();
        }
        EXPECT_EQ(signalNumber, caught);
        // Seen at the next look at the terminal: the second check's look for Ctrl+C.
        EXPECT_EQ(2, terminal.closedChecks());
        EXPECT_EQ(0, view.plotterCoordinates);
        EXPECT_EQ("", first.unreadNow());
    }
}

struct SerialDeviceCase {
    const char* firstPort;
    const char* secondPort;
    const char* firstDevice;
    const char* secondDevice;
};

// DUPLORA_COM1 and DUPLORA_COM2 name the devices; unset or empty keeps the usual ports.
constexpr SerialDeviceCase kSerialDevices[] = {
    {nullptr, nullptr, "/dev/ttyS0", "/dev/ttyS1"},
    {"/dev/ttyUSB0", nullptr, "/dev/ttyUSB0", "/dev/ttyS1"},
    {nullptr, "/dev/ttyACM1", "/dev/ttyS0", "/dev/ttyACM1"},
    {"", "", "/dev/ttyS0", "/dev/ttyS1"},
    {"/dev/serial/by-id/usb-plotter", "/dev/ttyUSB1", "/dev/serial/by-id/usb-plotter",
     "/dev/ttyUSB1"},
};

TEST(SerialDevicesFrom, EnvironmentNamesThePorts) {
    for (const auto& c : kSerialDevices) {
        std::array<std::string, 2> devices = serialDevicesFrom(c.firstPort, c.secondPort);
        EXPECT_EQ(c.firstDevice, devices[0]) << (c.firstPort ? c.firstPort : "unset");
        EXPECT_EQ(c.secondDevice, devices[1]) << (c.secondPort ? c.secondPort : "unset");
    }
}

}  // namespace
}  // namespace duplora
