#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "export/ExportCommand.h"

// The figure files of a view file: duplora-export VIEW.DPL OUTPUT, see --help.
int main(int argc, char** argv) {
    try {
        const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
        const int status = duplora::runExportCommand(arguments, std::cout, std::cerr);
        std::cout.flush();
        if (!std::cout) {
            std::cerr << duplora::kExportProgramName << ": cannot write to standard output\n";
            return duplora::kExportFailed;
        }
        return status;
    } catch (const std::bad_alloc&) {
        std::cerr << duplora::kExportProgramName << ": out of memory\n";
        return duplora::kExportFailed;
    }
}
