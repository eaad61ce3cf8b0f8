#include "control/PlotDialogue.h"

#include <optional>
#include <string_view>

#include "console/Console.h"
#include "console/KeyCode.h"
#include "control/FileErrorRecoveryDialogue.h"
#include "core/Error.h"
#include "core/Text.h"
#include "core/ViewInfo.h"
#include "drawing/HpglInstructions.h"
#include "drawing/PlotDrawing.h"
#include "drawing/SerialPort.h"
#include "sequences/OutputFileName.h"
#include "files/ReplacingFile.h"

namespace duplora {
namespace {

constexpr int kDestinationRow = 5;

constexpr std::string_view kDestinationLines[] = {
    "Enter:  the COM port number for sending plotting instructions (1 or 2),",
    "",
    "        or 'F' to write plotting instructions to a file,",
    "",
    "        or <ESC> to return to the Options Menu.",
};

// The open destination: a file or a serial port, and the line end it takes. A file is
// replaced only when it is closed, so that a failed plot leaves the old file as it was and
// nothing half written; a plot abandoned with Esc is closed and stays as far as it got.
class Destination {
public:
    void openFile(const std::string& name) {
        file_.emplace(name, NameForm::Typed);
        lineEnd_ = kFileLineEnd;
    }
    // A signal that comes while the port waits for the plotter ends the wait at once.
    void openPort(Console& console, const std::string& device, const PlotSettings& settings) {
        port_.emplace(device, settings.ctsTimeout, settings.ctsLine,
                      [&console] { console.checkClosed(); });
        lineEnd_ = kSerialLineEnd;
    }
    std::string_view lineEnd() const { return lineEnd_; }

    void write(std::string_view bytes) {
        if (file_)
            file_->write(bytes);
        else
            port_->write(bytes);
    }
    // A port's sender may have failed since the last write.
    void check() {
        if (port_)
            port_->checkSender();
    }
    // Everything written stays written: the port's queue is sent first. A close that fails
    // has released the destination all the same.
    void close() {
        if (file_) {
            file_->commit();
            file_.reset();
        }
        if (port_) {
            port_->close();
            port_.reset();
        }
    }
    // After a failure: released at once, nothing more waited for.
    void abandon() {
        file_.reset();
        port_.reset();
    }

private:
    std::optional<ReplacingFile> file_;
    std::optional<SerialPort> port_;
    std::string_view lineEnd_ = kFileLineEnd;
};

void printDestinationLines(Console& console) {
    console.locate(kDestinationRow);
    for (std::string_view line : kDestinationLines)
        console.printText(line, LineEnd::Yes);
}

void openFileFromDialogue(Console& console, const ViewInfo& view, Destination& destination) {
    console.printText("", LineEnd::Yes);
    console.printText("Enter file name for HPGL file. Default name shown below.", LineEnd::Yes);
    const std::string stem = viewOutputStem(view);
    console.printText("File name: (* " + stem + "HPG *)");
    const std::string typed = console.readField("", QuestionMark::Yes);
    const std::string name = outputFileName(typed, stem, "HPG");
    destination.openFile(name);
    console.printText("", LineEnd::Yes);
    // The name as it is on the disk, where case matters.
    console.printText("Sending plotting instructions to " + name + ".", LineEnd::Yes);
}

// The destination dialogue; false after Esc, with nothing opened.
bool chooseDestination(Console& console, const ViewInfo& view, const PlotSettings& settings,
                       Destination& destination) {
    console.clearScreen();
    console.printText("", LineEnd::Yes);
    for (;;) {
        printDestinationLines(console);
        unsigned char key = console.readKey();
        if (key >= 'a' && key <= 'z')
            key = static_cast<unsigned char>(key - 'a' + 'A');
        if (key == keys::kEscape)
            return false;
        if (key == '1' || key == '2') {
            destination.openPort(console, settings.serialDevices[key - '1'], settings);
            console.printText("", LineEnd::Yes);
            console.printText("                Sending instructions to plotter.  Please wait...",
                              LineEnd::Yes);
            return true;
        }
        if (key == 'F') {
            openFileFromDialogue(console, view, destination);
            return true;
        }
    }
}

// The instructions, a row at a time, with the check for Esc before each row.
PlotResult plot(Console& console, ViewInfo& view, Destination& destination) {
    console.printText("", LineEnd::Yes);
    // The user sees where the plot goes before the first write, which may wait for the
    // plotter as long as the CTS time-out.
    console.flush();
    PlotterCoordinates inPlotterUnits(view);
    std::string pending;
    for (const PlotStep& step : describePlot(view)) {
        if (step.kind != PlotStepKind::RowStart) {
            appendHpgl(step, destination.lineEnd(), pending);
            continue;
        }
        destination.write(pending);
        pending.clear();
        destination.check();
        if (keyCodeOf(console.pollKey()) == keys::kEscape) {
            destination.close();
            return PlotResult::Abandoned;
        }
    }
    destination.write(pending);
    destination.close();
    return PlotResult::Finished;
}

}  // namespace

std::array<std::string, 2> serialDevicesFrom(const char* firstPort, const char* secondPort) {
    std::array<std::string, 2> devices = PlotSettings{}.serialDevices;
    if (firstPort != nullptr && *firstPort != '\0')
        devices[0] = firstPort;
    if (secondPort != nullptr && *secondPort != '\0')
        devices[1] = secondPort;
    return devices;
}

PlotResult writePlot(Console& console, ViewInfo& view, const PlotSettings& settings) {
    Destination destination;
    try {
        if (!chooseDestination(console, view, settings, destination))
            return PlotResult::Finished;
        return plot(console, view, destination);
    } catch (const Error& error) {
        destination.abandon();
        reportActionFailure(console, error);
        return PlotResult::Finished;
    }
}

}  // namespace duplora
