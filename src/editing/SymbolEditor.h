#pragma once
#include <string_view>

#include "core/ViewInfo.h"

namespace duplora {

class Console;

// The strand's name in the editor's header line: "FORWARD" or "REVERSE".
std::string_view strandName(Strand strand);

// The full-screen editor of one strand's four modification rows: the forward strand's are
// rows 1 to 4, the reverse strand's rows 5 to 8. Stores go straight into the view; returns
// on Esc.
void runSymbolEditor(Console& console, ViewInfo& view, Strand strand);

}  // namespace duplora
