/*
 * Maps row numbers to strands and places and back, gives access to rows by number, and builds the
 * complementary strand.
 */
#include "core/ViewInfo.h"

#include <cassert>

#include "core/Bases.h"

namespace duplora {

RowRole rowRole(int row) {
    assert(row >= 1 && row <= kModificationRowCount);
    // Row 6 gives the reverse strand and 5 % 4 = 1, the backbone; rowNumber turns that back into 5
    // + 1 = 6.
    return {row <= 4 ? Strand::Forward : Strand::Reverse, static_cast<RowPlace>((row - 1) % 4)};
}

int rowNumber(Strand strand, RowPlace place) {
    return (strand == Strand::Forward ? 1 : 5) + static_cast<int>(place);
}

ModificationRow& ViewInfo::modificationRow(int row) {
    assert(row >= 1 && row <= kModificationRowCount);
    return modificationRowsByIndex[static_cast<std::size_t>(row - 1)];
}

const ModificationRow& ViewInfo::modificationRow(int row) const {
    assert(row >= 1 && row <= kModificationRowCount);
    return modificationRowsByIndex[static_cast<std::size_t>(row - 1)];
}

std::string complementStrand(const std::string& forward) {
    std::string reverse;
    reverse.reserve(forward.size());
    for (char base : forward) {
        const char pair = complementBase(base);
        // A space keeps later bases in their columns.
        reverse += pair != 0 ? pair : ' ';
    }
    // When nothing but spaces is left, npos + 1 wraps to 0 and the whole string is erased.
    reverse.erase(reverse.find_last_not_of(' ') + 1);
    return reverse;
}

}  // namespace duplora
