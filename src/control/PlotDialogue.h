#pragma once
#include <array>
#include <chrono>
#include <memory>
#include <string>

namespace duplora {

class Console;
class CtsLine;
struct ViewInfo;

// Where the serial ports are and how long a plotter may keep CTS off before a character.
struct PlotSettings {
    // The first and the second serial port, keys 1 and 2 of the destination dialogue.
    std::array<std::string, 2> serialDevices{"/dev/ttyS0", "/dev/ttyS1"};
    std::chrono::milliseconds ctsTimeout{65535};
    // Stands in for each port's own CTS line when set; a pseudo-terminal has none.
    std::shared_ptr<CtsLine> ctsLine;
};

// The devices of serial ports 1 and 2: the values of DUPLORA_COM1 and DUPLORA_COM2 (given
// here) where set and not empty, else /dev/ttyS0 and /dev/ttyS1.
std::array<std::string, 2> serialDevicesFrom(const char* firstPort, const char* secondPort);

// How the plot ended: Abandoned with Esc between rows, after which the Options Menu only asks
// again at the cursor; Finished in every other case (plot written, Esc in the dialogue, or a
// failure reported), after which the menu is drawn again.
enum class PlotResult { Finished, Abandoned };

// Choice 2 of the Options Menu: asks for the destination (serial port 1 or 2, or a file),
// and writes the view there as HP-GL. Any numbered error on the way (the default name, the
// open, a write, CTS that never comes) is shown with its message and a key awaited; the
// destination is released, the view is unchanged and plotterCoordinates is 0 on every way
// out.
PlotResult writePlot(Console& console, ViewInfo& view, const PlotSettings& settings);

}  // namespace duplora
