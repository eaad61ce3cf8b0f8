#pragma once
#include "control/FileErrorRecovery.h"
#include "drawing/PlotWriter.h"

namespace duplora {

class Console;
struct ViewInfo;

// What the program takes from its surroundings, asked once in main and passed on.
struct ProgramSetup {
    FatalReportSettings fatalReport;
    PlotSettings plot;
};

// The first screen, the choice of a sequence or view file, the reverse strand and the
// Options Menu. Returns when the user quits; errors that end the program pass to the caller.
void runProgram(Console& console, ViewInfo& view, const ProgramSetup& setup);

// The start screen and the read of its choice; returns '1' or '2'.
char runStartScreen(Console& console);

}  // namespace duplora
