#pragma once
#include <string>

namespace duplora {

class Console;
struct ViewInfo;

// The full-screen editor of one strand's four modification rows: "FORWARD" edits rows 1 to 4
// under the forward strand, any other name rows 5 to 8 under the reverse strand. The name is
// shown in the header line. Stores go straight into the view; returns on Esc.
void runSymbolEditor(Console& console, ViewInfo& view, const std::string& strandName);

}  // namespace duplora
