#include "export/ExportCommand.h"
#include "files/SignalCleanup.h"
#include "tools/ToolCommand.h"

// The figure files of a view file: duplora-export VIEW.DPL OUTPUT, see --help.
int main(int argc, char** argv) {
    duplora::removeTemporaryFilesOnSignals();
    return duplora::runToolMain(argc, argv, duplora::kExportProgramName, duplora::runExportCommand);
}
