#pragma once
#include <array>
#include <string>
#include <string_view>

#include "core/MarkOrigin.h"
#include "core/ViewInfo.h"
#include "marks/MarksLine.h"

namespace duplora {

// Which symbol stays when two marks meet in one cell: the one that comes first here. Closed
// symbols come before open ones, so a strong call is never hidden by a weak one; among
// closed and among open symbols the circle comes first, then the square; the triangle and
// the caret, which no reader makes on its own, last.
inline constexpr std::string_view kSymbolPrecedence = "CScst^";

// What happened to the marks of one file; a mark is one base on one strand.
struct MarksCount {
    // Lines of the file that were read: every line streamed, or the lines an index gave.
    long linesRead = 0;
    // Marks put in an empty cell.
    long marksPlaced = 0;
    // Marks on bases outside the window.
    long outsideWindow = 0;
    // bedMethyl marks too little modified or covered.
    long belowThresholds = 0;
    // Marks that met a cell already marked: the precedence kept one of the two symbols.
    long inConflict = 0;
    // Marks on a base that the file's reagent does not attack, or on a letter that is no
    // single base.
    long notTargets = 0;
    // Marks whose change --protected and --enhanced did not ask for: of the other sign, 0,
    // or not measured.
    long unchanged = 0;
    // Lines about another sequence than the window's, and bedMethyl lines of another code.
    long otherSequenceLines = 0;
    long otherCodeLines = 0;
    // bedMethyl calls on + and - whose base the reference knows, and those of them whose
    // base is not the one their code modifies.
    long callsChecked = 0;
    long offModifiedBase = 0;
};

// The eight modification rows of a window being filled from marks files.
class MarkedRows {
public:
    // The window covers the reference positions firstPosition to firstPosition + length - 1.
    MarkedRows(long firstPosition, int length);

    // The window of these forward bases, which the marks of a reagent need.
    MarkedRows(long firstPosition, std::string_view forwardBases);

    // Puts the marks of a line in the window. A mark on the forward strand goes to its
    // base's column in rows 1 to 4; on the reverse strand to the column of the base it pairs
    // with, in rows 5 to 8. A reagent's mark goes to the place its atom has on the base of
    // the strand under the mark: on the reverse strand, the complement of the forward base.
    void place(const MarkedStretch& stretch, MarksCount& count);

    // From now on keeps what placed each mark, for a report that tells it; nothing is kept
    // unless asked, as a view file needs none of it.
    void keepOrigins() { keeping_ = true; }
    bool keepsOrigins() const { return keeping_; }
    // The origin of the marks placed from now on, until the next; ignored unless kept.
    void setOrigin(MarkOrigin origin);
    // Adds notes to every origin from number `first` on: what a source knows only after its
    // lines are placed, such as the reads a file's counts came from.
    void addOriginNotes(std::size_t first, const std::vector<MarkNote>& notes,
                        const std::string& kind);
    const MarkOrigins& origins() const { return origins_; }

    // Rows 1 to 8, each 80 columns long.
    const std::string& row(int row) const;

    // The reference positions of the window: firstPosition() to firstPosition() + length() - 1.
    long firstPosition() const { return firstPosition_; }
    int length() const { return length_; }

private:
    void placeOne(int row, long column, char symbol, MarksCount& count,
                  std::vector<MarkNote> notes = {});

    void placeOnStrand(Strand strand, long column, const MarkedStretch& stretch, MarksCount& count);

    long firstPosition_;
    int length_;
    std::string bases_;
    std::array<std::string, kModificationRowCount> rows_;
    bool keeping_ = false;
    // Whether the last origin set is the one marks now come from.
    bool originSet_ = false;
    MarkOrigins origins_;
};

}  // namespace duplora
