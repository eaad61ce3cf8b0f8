#pragma once
#include <string>

namespace duplora {

class Console;
struct ProgramSetup;
struct ViewInfo;

// The first screen, the choice of a sequence or view file (made by the content of the start
// file when there is one), the reverse strand and the Options Menu. Returns when the user
// quits; errors that end the program pass to the caller.
void runProgram(Console& console, ViewInfo& view, const ProgramSetup& setup);

// The start screen and the read of its choice; returns '1' or '2'.
char runStartScreen(Console& console);

// The start screen, then the file named on the command line as if chosen there and typed:
// the reader's question shows with the name as the answer, and the view file is loaded or
// the sequence imported (its window chosen next). Which reader, startFileKindOf decides.
void openStartFile(Console& console, ViewInfo& view, const std::string& name);

}  // namespace duplora
