/*
 * Edits the four modification rows of one strand on a single screen, writing each change straight
 * into the view's row. After one full drawing, runSymbolEditor repeats a fixed round: fetch and
 * pad the current row, wait for a key, print the base above the old column in normal colours, let
 * handleKey act, and highlight the base above the new column. EditingState carries the cursor from
 * key to key; handleKey changes its row and column, and the loop derives the screen line
 * afterwards.
 */
#include "editing/SymbolEditor.h"

#include <string_view>

#include "console/Console.h"
#include "console/KeyCode.h"
#include "core/Sizes.h"
#include "core/ViewInfo.h"
#include "editing/EditedLine.h"

namespace duplora {
namespace {

constexpr std::string_view kInstructions[] = {
    "     Use the left and right arrow keys to move the cursor to the base pair",
    "where modification symbols should appear.  Select the character code that",
    "corresponds to the symbol to be drawn on the helix.  Press <ENTER> to advance",
    "to the next place on the plot that symbols should appear.  <Home> and <End> ",
    "move the cursor to the begining and end of the line, respectively.  <TAB> ad-",
    "vances 10 spaces.  After all symbols have been placed, press <ESC> to continue.",
    "  'C' = closed circle    'c' = opened circle       'S' = closed square",
    "  's' = opened square    't' = opened triangle     '^' = carat",
};

// Bars under columns 10, 20, ... 80.
constexpr std::string_view kRuler =
    "         |         |         |         |         |         |         |         |";

// The labels of the second to fourth row of a strand; the first names the strand's side.
constexpr std::string_view kLaterRowLabels[] = {
    "Modifications to be shown on the sugar-phosphate backbone:",
    "Modifications to be shown in the Major groove:",
    "Modifications to be shown in the Minor groove:",
};

constexpr int kBaseLine = 10;
constexpr int kRowsPerStrand = 4;

// The screen line of the strand's row 1 to 4: 13, 16, 19, 22.
int cursorLineOf(int rowOfStrand) {
    // Each row takes three screen lines, its label, its symbols and a ruler, hence the step of 3.
    return 13 + 3 * (rowOfStrand - 1);
}

struct EditedStrand {
    // Refers to the strand inside the view, so the view must outlive this struct.
    const std::string& bases;
    int firstRow;
    std::string_view side;
};

EditedStrand editedStrand(const ViewInfo& view, Strand strand) {
    if (strand == Strand::Forward)
        return {view.forwardStrand, 1, "above"};
    return {view.reverseStrand, 5, "below"};
}

void drawScreen(Console& console, const ViewInfo& view, std::string_view name,
                const EditedStrand& strand) {
    console.clearScreen();
    for (std::string_view line : kInstructions)
        console.printText(line, LineEnd::Yes);
    // Both strand names have seven letters, so the header fills the row: 34 + 7 + 7 + 32 = 80
    // columns.
    std::string header(34, '-');
    header += name;
    header += " STRAND";
    header += std::string(32, '-');
    console.printText(screenColumns(header), LineEnd::Yes);
    console.printText(screenColumns(strand.bases), LineEnd::Yes);
    console.printText(kRuler, LineEnd::Yes);
    for (int rowOfStrand = 1; rowOfStrand <= kRowsPerStrand; ++rowOfStrand) {
        if (rowOfStrand == 1)
            console.printText("Modifications to be shown " + std::string(strand.side) +
                                  " the sequence:",
                              LineEnd::Yes);
        else
            console.printText(kLaterRowLabels[rowOfStrand - 2], LineEnd::Yes);
        console.printText(screenColumns(view.modificationRow(strand.firstRow + rowOfStrand - 1)),
                          LineEnd::Yes);
        console.printText(kRuler, LineEnd::Yes);
    }
    console.locate(cursorLineOf(1), 1);
}

// Prints the base above a column on the strand line in the given colours; a column past
// the end of the strand has no base and nothing is printed. Colours end normal.
void printBase(Console& console, const std::string& bases, int column, Colours colours) {
    if (column <= static_cast<int>(bases.size())) {
        console.locate(kBaseLine, column);
        console.setColours(colours.foreground, colours.background);
        console.printText(std::string_view(bases).substr(static_cast<std::size_t>(column - 1), 1));
    }
    console.setColours(kNormalColours.foreground, kNormalColours.background);
}

struct EditingState {
    int rowOfStrand = 1;
    int column = 1;
    int cursorLine = cursorLineOf(1);
};

// Replaces the character at the cursor's column and prints it at the cursor.
void store(Console& console, ModificationRow& row, int column, char character) {
    row[static_cast<std::size_t>(column - 1)] = character;
    console.printText(std::string_view(&character, 1));
}

void advanceAfterStore(EditingState& state) {
    // In column 80 the cursor stays, so the next symbol typed there replaces the one just stored.
    if (state.column < kColumns)
        ++state.column;
}

void handleKey(Console& console, ModificationRow& row, EditingState& state, KeyCode key) {
    switch (key) {
    case keys::kBackspace:
        if (state.column > 1) {
            --state.column;
            // The column was lowered first, so this blanks the symbol to the left of where the
            // cursor stood, and the symbols after it keep their places.
            row[static_cast<std::size_t>(state.column - 1)] = ' ';
            console.locate(state.cursorLine, state.column);
            console.printText(
                screenColumns(row).substr(static_cast<std::size_t>(state.column - 1)));
            console.locate(state.cursorLine, state.column);
        }
        return;
    case keys::kTab:
        if (state.column < 71)
            state.column += 10;
        return;
    case keys::kEnter:
        // Wraps from the last row to the first: 2 % 4 + 1 = 3, but 4 % 4 + 1 = 1.
        state.rowOfStrand = state.rowOfStrand % kRowsPerStrand + 1;
        state.column = 1;
        return;
    case keys::kUp:
        state.rowOfStrand = state.rowOfStrand == 1 ? kRowsPerStrand : state.rowOfStrand - 1;
        return;
    case keys::kDown:
        // Down takes the same step as Enter but keeps the column.
        state.rowOfStrand = state.rowOfStrand % kRowsPerStrand + 1;
        return;
    case keys::kLeft:
        if (state.column > 1)
            --state.column;
        return;
    case keys::kRight:
        if (state.column < kColumns)
            ++state.column;
        return;
    case keys::kHome:
        state.column = 1;
        return;
    case keys::kEnd:
        // The row's length, which is at least 80 once the row has been filled.
        state.column = kColumns;
        return;
    case keys::kDelete:
        // Blanks the symbol under the cursor and steps right, so repeated presses clear a run;
        // nothing moves in from the right.
        store(console, row, state.column, ' ');
        advanceAfterStore(state);
        return;
    default:
        if (key >= 32 && key <= 254) {
            store(console, row, state.column, static_cast<char>(key));
            advanceAfterStore(state);
        }
        return;
    }
}

}  // namespace

std::string_view strandName(Strand strand) {
    return strand == Strand::Forward ? "FORWARD" : "REVERSE";
}

void runSymbolEditor(Console& console, ViewInfo& view, Strand edited) {
    const EditedStrand strand = editedStrand(view, edited);
    drawScreen(console, view, strandName(edited), strand);
    EditingState state;
    for (;;) {
        // Looked up on each turn because the last key may have changed the row. Row 2 of the
        // reverse strand is 5 + 2 - 1 = row 6 of the view.
        ModificationRow& row = view.modificationRow(strand.firstRow + state.rowOfStrand - 1);
        fillToEditedColumns(row);
        console.locate(state.cursorLine, state.column, true);
        const KeyCode key = keyCodeOf(console.waitKey());
        // Must use the column before handleKey moves it; afterwards the state no longer tells
        // which base was highlighted.
        printBase(console, strand.bases, state.column, kNormalColours);
        // printBase may have left the cursor on the strand line, and store prints wherever the
        // cursor stands.
        console.locate(state.cursorLine, state.column);
        if (key == keys::kEscape)
            return;
        handleKey(console, row, state, key);
        // Brings the screen line into step with the row for Enter, Up and Down alike, before the
        // cursor is placed.
        state.cursorLine = cursorLineOf(state.rowOfStrand);
        printBase(console, strand.bases, state.column, kReverseColours);
        console.locate(state.cursorLine, state.column);
    }
}

}  // namespace duplora
