/*
 * Fills the modification rows of one window with symbols, and counts what becomes of each mark. A
 * stretch is clipped to the window, dropped if its outcome places nothing, then taken base by base
 * and strand by strand to a row and a single cell. Positions, columns and rows all count from 1,
 * so each is lowered by one to index the strings.
 */
#include "marks/MarkedRows.h"

#include <algorithm>
#include <cassert>

#include "core/Bases.h"
#include "core/Sizes.h"
#include "marks/Reagents.h"

namespace duplora {

MarkedRows::MarkedRows(long firstPosition, int length)
    : firstPosition_(firstPosition), length_(length) {
    assert(length >= 0 && length <= kColumns);
    // Rows are full width even for a shorter window; the columns past its length stay blank.
    rows_.fill(std::string(kColumns, ' '));
}

MarkedRows::MarkedRows(long firstPosition, std::string_view forwardBases)
    : MarkedRows(firstPosition, static_cast<int>(forwardBases.size())) {
    bases_ = forwardBases;
}

const std::string& MarkedRows::row(int row) const {
    assert(row >= 1 && row <= kModificationRowCount);
    return rows_[static_cast<std::size_t>(row - 1)];
}

void MarkedRows::placeOne(int row, long column, char symbol, MarksCount& count) {
    char& cell = rows_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
    if (cell == ' ') {
        cell = symbol;
        ++count.marksPlaced;
        return;
    }
    ++count.inConflict;
    // The lower index wins, so C replaces a c already there, while equal symbols leave the cell as
    // it is. A symbol not in the list gives npos and never displaces another.
    if (kSymbolPrecedence.find(symbol) < kSymbolPrecedence.find(cell))
        cell = symbol;
}

void MarkedRows::place(const MarkedStretch& stretch, MarksCount& count) {
    const long strandCount = stretch.strands == MarkStrands::Both ? 2 : 1;
    const long bases = std::max(0L, stretch.lastPosition - stretch.firstPosition + 1);
    const long windowLast = firstPosition_ + length_ - 1;
    const long first = std::max(stretch.firstPosition, firstPosition_);
    const long last = std::min(stretch.lastPosition, windowLast);
    const long inside = std::max(0L, last - first + 1);
    // For a window of 101 to 180, a stretch of 95 to 104 on both strands has 10 bases, 4 of them
    // inside, and adds 12 here. This comes before the outcome is looked at, so a mark outside the
    // window is counted as outside whatever its outcome.
    count.outsideWindow += (bases - inside) * strandCount;
    if (inside == 0)
        return;
    if (stretch.outcome == MarkedStretch::Outcome::BelowThresholds) {
        count.belowThresholds += inside * strandCount;
        return;
    }
    if (stretch.outcome == MarkedStretch::Outcome::Unchanged) {
        count.unchanged += inside * strandCount;
        return;
    }
    for (long position = first; position <= last; ++position) {
        const long column = position - firstPosition_ + 1;
        // Excluding the opposite strand lets Both pass this test and the next, giving two marks in
        // the same column.
        if (stretch.strands != MarkStrands::Reverse)
            placeOnStrand(Strand::Forward, column, stretch, count);
        if (stretch.strands != MarkStrands::Forward)
            placeOnStrand(Strand::Reverse, column, stretch, count);
    }
}

void MarkedRows::placeOnStrand(Strand strand, long column, const MarkedStretch& stretch,
                               MarksCount& count) {
    RowPlace place = stretch.place;
    if (stretch.reagent) {
        const auto index = static_cast<std::size_t>(column - 1);
        // A window built from a length alone has no bases, so a reagent's mark finds a blank here.
        char base = index < bases_.size() ? bases_[index] : ' ';
        if (strand == Strand::Reverse)
            base = complementBase(nucleotideBase(base));
        std::optional<RowPlace> attacked = reagentPlace(*stretch.reagent, base);
        if (!attacked) {
            ++count.notTargets;
            return;
        }
        // The place depends on the base, so one stretch of a reagent can put marks in different
        // rows from column to column.
        place = *attacked;
    }
    placeOne(rowNumber(strand, place), column, stretch.symbol, count);
}

}  // namespace duplora
