#pragma once
#include <string>

namespace duplora {

class TempDir;

// What a program run through the shell printed, and whether it ended with status 0.
struct ToolOutput {
    bool ran = false;
    std::string out;
};

// Runs a shell command with its standard error dropped.
ToolOutput runTool(const std::string& command);

// The text in single quotes for the shell, whatever it holds.
std::string shellQuoted(const std::string& text);

// Whether a program is on PATH.
bool haveTool(const std::string& program);

// Runs an EMBOSS program on a plain copy of a sequence file. EMBOSS reads a name holding
// ":" or a folder beginning with "-" as a query (a database, a format, an entry), so the
// file is copied into the folder as "input" plus its extension and the program runs there
// on "input.EXT" (":ENTRY" added when entry is not empty), then the arguments. Files the
// arguments name are written in the folder.
ToolOutput runEmboss(const TempDir& folder, const std::string& program, const std::string& file,
                     const std::string& entry, const std::string& arguments);

}  // namespace duplora
