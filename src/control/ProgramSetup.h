#pragma once
#include "control/FatalReport.h"
#include "drawing/PlotWriter.h"

namespace duplora {

// What the program takes from its surroundings, asked once in main and passed on.
struct ProgramSetup {
    FatalReportSettings fatalReport;
    PlotSettings plot;
};

}  // namespace duplora
