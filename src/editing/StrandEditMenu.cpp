#include "editing/StrandEditMenu.h"

#include <string_view>

#include "console/Console.h"
#include "console/KeyCode.h"
#include "core/Text.h"
#include "editing/CommentLineEditor.h"
#include "editing/SymbolEditor.h"

namespace duplora {
namespace {

constexpr std::string_view kExplanation[] = {
    "Strand specific modifications can be illustrated with DUPLORA.  A comment",
    "line that appears above the sequence information may be entered. Forward",
    "and Reverse strand assignments are made on separate screens.  Choose a",
    "strand for symbol assignment or comment line editing.  Press <ESC> to continue.",
    "",
    "",
    "",
};

constexpr std::string_view kChoices[] = {
    " (F)   Forward Strand Editing",
    " (R)   Reverse Strand Editing",
    " (C)   Comment Line Editing",
    "<ESC>  Return to the Options Menu",
};

// Codes up to this one (extended keys arrive as 0, then Backspace, Tab, Enter and the other
// control characters) are never a choice.
constexpr unsigned char kLastIgnoredCode = 26;

void drawFull(Console& console) {
    console.clearScreen();
    console.locate(5, 1);
    for (std::string_view line : kExplanation)
        console.printText(line, LineEnd::Yes);
}

// Printed where the cursor stands, so that repeated choices go below the previous ones and
// scroll the screen when they reach its bottom.
void printChoices(Console& console) {
    for (std::string_view line : kChoices)
        console.printText(line, LineEnd::Yes);
}

}  // namespace

void runStrandEditMenu(Console& console, ViewInfo& view) {
    drawFull(console);
    for (;;) {
        printChoices(console);
        const unsigned char key = console.readKey();
        if (key <= kLastIgnoredCode)
            continue;
        const char choice = upperCase(std::string(1, static_cast<char>(key)))[0];
        if (choice == keys::kEscape)
            return;
        if (choice == 'F')
            runSymbolEditor(console, view, Strand::Forward);
        else if (choice == 'R')
            runSymbolEditor(console, view, Strand::Reverse);
        else if (choice == 'C')
            runCommentLineEditor(console, view);
        else
            continue;
        drawFull(console);
    }
}

}  // namespace duplora
