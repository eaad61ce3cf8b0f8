#pragma once

namespace duplora {

class Console;
struct ViewInfo;

// The full-screen editor of the comment line, in overwrite mode on row 9 above the two
// strands. An empty comment line becomes 80 spaces; returns on Esc.
void runCommentLineEditor(Console& console, ViewInfo& view);

}  // namespace duplora
