#include "sequences/Htslib.h"
#include "builder/BuildCommand.h"
#include "files/SignalCleanup.h"
#include "tools/ToolCommand.h"

// A view file from a sequence and marks files: duplora-build SEQUENCE ... -o VIEW, see --help.
int main(int argc, char** argv) {
    duplora::quietHtslibLog();
    duplora::removeTemporaryFilesOnSignals();
    return duplora::runToolMain(argc, argv, duplora::kBuildProgramName, duplora::runBuildCommand);
}
