#pragma once

namespace duplora {

class Console;
struct ViewInfo;
struct ProgramSetup;

// The program's hub: draws the menu, runs the chosen action and comes back, until choice 5,
// after which the screen is clear and the function returns.
void runOptionsMenu(Console& console, ViewInfo& view, const ProgramSetup& setup);

}  // namespace duplora
