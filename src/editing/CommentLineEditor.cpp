/*
 * Edits view.commentLine in place, one key per turn of a loop. The loop owns the column; before it
 * waits for a key it pads the line and caps the column at kColumns, and handleKey relies on both
 * when it indexes the string. Each change is in the view at once, so Esc has nothing to save or
 * undo.
 */
#include "editing/CommentLineEditor.h"

#include <string_view>

#include "console/Console.h"
#include "console/KeyCode.h"
#include "core/Sizes.h"
#include "core/ViewInfo.h"
#include "editing/EditedLine.h"

namespace duplora {
namespace {

constexpr int kCommentLine = 9;
constexpr int kForwardLine = 10;

void drawScreen(Console& console, const ViewInfo& view) {
    console.clearScreen();
    console.printText("", LineEnd::Yes);
    console.printText("                                Comment Line", LineEnd::Yes);
    console.printText("", LineEnd::Yes);
    console.printText("     Enter text to be displayed above the sequence.  Press <ESC> when done.",
                      LineEnd::Yes);
    console.locate(kForwardLine, 1);
    console.printText(screenColumns(view.forwardStrand), LineEnd::Yes);
    console.printText(screenColumns(view.reverseStrand), LineEnd::Yes);
    console.locate(kCommentLine, 1);
    console.printText(screenColumns(view.commentLine));
}

// Replaces the character at the column and prints it at the cursor.
void store(Console& console, std::string& comment, int column, char character) {
    comment[static_cast<std::size_t>(column - 1)] = character;
    console.printText(std::string_view(&character, 1));
}

// The column after the key; 81 after a character typed in column 80, which the loop brings
// back to 80.
int handleKey(Console& console, std::string& comment, int column, KeyCode key) {
    switch (key) {
    case keys::kBackspace:
        if (column > 1) {
            --column;
            // The column has already moved left: from column 5 this blanks index 3, the character
            // in column 4. Nothing to its right shifts.
            comment[static_cast<std::size_t>(column - 1)] = ' ';
            console.locate(kCommentLine, column);
            console.printText(screenColumns(comment).substr(static_cast<std::size_t>(column - 1)));
        }
        return column;
    case keys::kTab:
        // From column 70 a tab reaches 80; from 71 on it would pass the edge, so the column stays.
        return column < 71 ? column + 10 : column;
    case keys::kLeft:
        return column > 1 ? column - 1 : column;
    case keys::kRight:
        return column < kColumns ? column + 1 : column;
    case keys::kHome:
        return 1;
    case keys::kEnd:
        // A line longer than 80 gives a column past the edge here, which the loop cuts to 80
        // before the next key.
        return static_cast<int>(comment.size());
    case keys::kDelete:
        store(console, comment, column, ' ');
        return column;
    default:
        if (key >= 32 && key <= 254) {
            store(console, comment, column, static_cast<char>(key));
            return column + 1;
        }
        return column;
    }
}

}  // namespace

void runCommentLineEditor(Console& console, ViewInfo& view) {
    drawScreen(console, view);
    int column = 1;
    for (;;) {
        // Has to come before the key is handled, since store and Backspace index the string
        // without a bounds check.
        fillToEditedColumns(view.commentLine);
        if (column > kColumns)
            column = kColumns;
        console.locate(kCommentLine, column, true);
        const KeyCode key = keyCodeOf(console.waitKey());
        if (key == keys::kEscape)
            return;
        column = handleKey(console, view.commentLine, column, key);
    }
}

}  // namespace duplora
