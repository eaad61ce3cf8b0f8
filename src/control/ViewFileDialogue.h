#pragma once
#include <string_view>

namespace duplora {

class Console;
struct ViewInfo;

// Choice 4 of the Options Menu: asks for a name (the default beside the source file, with
// extension .DPL) and replaces that file whole (see ReplacingFile), keeping a replaced file
// of other content as NAME~, so that a failed save leaves the old file whole. Any error is
// reported and the user goes back to the menu with the view unchanged; a save records the
// bytes written in savedBytes.
void saveViewFile(Console& console, ViewInfo& view);

// The load's question for the file name.
inline constexpr std::string_view kLoadFilePrompt = "Load which DUPLORA file? ";

// The second way into the program: asks for the name of a view file and fills the forward
// strand, the comment line and the eight rows from it. The open is retried with a new name
// while it fails with 52, 53 or 64; other errors pass on.
void loadViewFile(Console& console, ViewInfo& view);

// The load after its question: fills the view from the file sourceFileName names, asked
// again while the open fails with 52, 53 or 64.
void loadNamedViewFile(Console& console, ViewInfo& view);

}  // namespace duplora
