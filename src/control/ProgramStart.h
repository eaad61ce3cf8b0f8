#pragma once
namespace duplora {

class Console;
struct ProgramSetup;
struct ViewInfo;

// The first screen, the choice of a sequence or view file, the reverse strand and the
// Options Menu. Returns when the user quits; errors that end the program pass to the caller.
void runProgram(Console& console, ViewInfo& view, const ProgramSetup& setup);

// The start screen and the read of its choice; returns '1' or '2'.
char runStartScreen(Console& console);

}  // namespace duplora
