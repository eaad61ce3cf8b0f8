/*
 * Runs the build command on the program's arguments and turns its result, failed output or
 * exhausted memory into an exit status.
 */
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "files/Htslib.h"
#include "marks/BuildCommand.h"

// A view file from a sequence and marks files: duplora-build SEQUENCE ... -o VIEW, see --help.
int main(int argc, char** argv) {
    duplora::quietHtslibLog();
    try {
        // With an argc of 0, argv + 1 would lie past the end of the range.
        const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
        const int status = duplora::runBuildCommand(arguments, std::cout, std::cerr);
        // Buffered text may fail only on flushing, so the stream is tested afterwards.
        std::cout.flush();
        if (!std::cout) {
            std::cerr << duplora::kBuildProgramName << ": cannot write to standard output\n";
            return duplora::kBuildFailed;
        }
        return status;
    } catch (const std::bad_alloc&) {
        std::cerr << duplora::kBuildProgramName << ": out of memory\n";
        return duplora::kBuildFailed;
    }
}
