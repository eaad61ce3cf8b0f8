#pragma once
#include <optional>
#include <string>

#include "control/FatalReport.h"
#include "control/PlotDialogue.h"

namespace duplora {

// What the program takes from its surroundings, asked once in main and passed on.
struct ProgramSetup {
    FatalReportSettings fatalReport;
    PlotSettings plot;
    // The file named on the command line, in the console's character set, as if typed.
    std::optional<std::string> startFile;
};

}  // namespace duplora
