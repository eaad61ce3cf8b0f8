#pragma once
#include <iosfwd>
#include <string>

#include "core/Error.h"
#include "files/ReplacingFile.h"
#include "tools/ToolCommand.h"

namespace duplora {

// Writes one output of a tool (a view, a figure, a pileup, a page list, a table) to the named
// file, replaced whole or not at all, or to out for "-"; with Backup::Kept the old content
// stays as NAME~, as the program's save keeps it. ToolFailure naming the file when it cannot
// be written.
BackupOutcome writeToolOutput(const std::string& output, const std::string& bytes,
                              std::ostream& out, Backup backup = Backup::None);

// The ToolFailure of an output that could not be written: the error, and for a folder, a
// device or another user's link in the way, what is there.
ToolFailure outputFailure(const std::string& output, const Error& error);

}  // namespace duplora
