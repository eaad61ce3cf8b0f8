#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "marks/MarkedRows.h"
#include "marks/MarksLine.h"

namespace duplora {

// The reference bases a window knows: its own and, where the record has them, one on either
// side, so that a call just outside the window can still be checked.
struct ReferenceBases {
    // The reference position (from 1) of bases[0].
    long firstPosition = 1;
    // Upper case; empty when the reference is not known, and then nothing is checked.
    std::string bases;
    // The bases run to the record's last base, so nothing follows them.
    bool endsRecord = false;

    // The base at a reference position, or 0 outside the bases known.
    char at(long position) const;
};

// The canonical base (C, A, T, G) that a modification code modifies, as the forward strand
// reads it on a + strand call: C for m (5mC), h (5hmC), f, c, C and 21839 (4mC); A for a (6mA)
// and A; T for g, e, b and T; G for o and G. 0 for a code of no known base, which is not
// checked.
char modifiedBase(std::string_view code);

// Places a bedMethyl line of the code taken after checking its bases. On + and - each base
// the reference knows is one call, counted in count.callsChecked, and in
// count.offModifiedBase when the base (on the - strand its complement) is not the modified
// base. Strand "." is modkit's combined-strand call: at the C of a CpG it marks that C on the
// forward strand and the reverse strand's C of the CpG, at the next position; at any other
// base the reference knows it raises BadMarksLine.
void placeMethylCall(const MarkedStretch& stretch, std::string_view code,
                     const ReferenceBases& reference, MarkedRows& rows, MarksCount& count);

// The reason a file's calls stop the run, once it is read: more than a tenth of the calls
// checked are on a base that is not the modified base, so the reference, the record name or
// the coordinates do not match the calls. None when they are in order.
std::optional<std::string> callBasesMismatch(const MarksCount& count, std::string_view code);

}  // namespace duplora
