/*
 * Sends a tool's finished bytes to a stream or a file and rewords a file Error as the ToolFailure
 * that runToolCommand prints.
 */
#include "tools/ToolOutput.h"

#include <ostream>

#include "core/MessageText.h"
#include "files/FileAccess.h"

namespace duplora {

BackupOutcome writeToolOutput(const std::string& output, const std::string& bytes,
                              std::ostream& out, Backup backup) {
    if (output == "-") {
        // A failed write only marks the stream; for std::cout, runToolMain finds that after its
        // flush.
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return BackupOutcome::AsAsked;
    }
    try {
        return replaceFile(output, bytes, NameForm::System, backup);
    } catch (const Error& error) {
        throw outputFailure(output, error);
    }
}

ToolFailure outputFailure(const std::string& output, const Error& error) {
    return ToolFailure{"cannot write " + quotedText(output), fileFailureText(output, error)};
}

}  // namespace duplora
