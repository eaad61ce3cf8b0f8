/*
 * Shows the menu and carries out choices in a loop until the user quits. runOptionsMenu reads a
 * number, runAction passes the shared view to the matching dialogue, and the ActionEnd that comes
 * back decides whether the next round redraws the screen or only asks again. Edits and saves act
 * on the same view, so each action sees what the earlier ones left.
 */
#include "control/OptionsMenu.h"

#include "console/Console.h"
#include "control/PlotDialogue.h"
#include "control/ProgramSetup.h"
#include "control/ProgramStart.h"
#include "control/ViewFileDialogue.h"
#include "core/ViewInfo.h"
#include "drawing/ScreenView.h"
#include "editing/StrandEditMenu.h"
#include "files/ViewFile.h"

namespace duplora {
namespace {

// What the next round of the loop does first: Full clears the screen and draws the menu,
// PromptOnly leaves the screen and asks at the cursor.
enum class ActionEnd { Full, PromptOnly };

void drawMenu(Console& console) {
    console.clearScreen();
    console.locate(5);
    console.printText("                               Options Menu", LineEnd::Yes);
    console.printText("", LineEnd::Yes);
    console.printText("Choices for current DUPLORA information:", LineEnd::Yes);
    console.printText("", LineEnd::Yes);
    console.printText("  1) Print to the screen.", LineEnd::Yes);
    console.printText("  2) Plot on a HP plotter (or create a plotting instruction file).",
                      LineEnd::Yes);
    console.printText("  3) Edit helix symbols or comment line.", LineEnd::Yes);
    console.printText("  4) Save to a file.", LineEnd::Yes);
    console.printText("  5) Quit the program (remember to save current information first).",
                      LineEnd::Yes);
    console.printText("", LineEnd::Yes);
    console.printText("", LineEnd::Yes);
}

ActionEnd runAction(int choice, Console& console, ViewInfo& view, const ProgramSetup& setup) {
    switch (choice) {
    case 1:
        runScreenView(console, view);
        return ActionEnd::Full;
    case 2:
        // Only a plot stopped between rows keeps the screen; a finished or failed one, or Esc in
        // its dialogue, brings a full redraw.
        return writePlot(console, view, setup.plot) == PlotResult::Abandoned ? ActionEnd::PromptOnly
                                                                             : ActionEnd::Full;
    case 3:
        runStrandEditMenu(console, view);
        return ActionEnd::Full;
    case 4:
        saveViewFile(console, view);
        return ActionEnd::Full;
    // The caller lets only 1 to 4 through, so this branch just gives every path a return value.
    default:
        return ActionEnd::Full;
    }
}

}  // namespace

void runOptionsMenu(Console& console, ViewInfo& view, const ProgramSetup& setup) {
    // Starting with Full makes the first round draw the menu.
    ActionEnd end = ActionEnd::Full;
    for (;;) {
        if (end == ActionEnd::Full)
            drawMenu(console);
        int choice = console.readInteger("Choose action:  ", QuestionMark::No);
        if (choice == 5) {
            console.clearScreen();
            console.flush();
            return;
        }
        // A number off the menu, such as 0 or 7, repeats the question below the last one without
        // clearing the screen.
        if (choice < 1 || choice > 4) {
            end = ActionEnd::PromptOnly;
            continue;
        }
        end = runAction(choice, console, view, setup);
    }
}

}  // namespace duplora
