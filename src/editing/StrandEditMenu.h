#pragma once

namespace duplora {

class Console;
struct ViewInfo;

// The one-key menu between the Options Menu and the annotation editors: F and R open the
// symbol editor for the forward or the reverse strand, C the comment line editor, either
// case; after an editor the menu is drawn again in full. Returns on Esc.
void runStrandEditMenu(Console& console, ViewInfo& view);

}  // namespace duplora
