#include "core/ViewInfo.h"

#include <cassert>

namespace duplora {

RowRole rowRole(int row) {
    assert(row >= 1 && row <= kModificationRowCount);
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
        switch (base) {
        case 'A': reverse += 'T'; break;
        case 'C': reverse += 'G'; break;
        case 'G': reverse += 'C'; break;
        case 'T': reverse += 'A'; break;
        default: break;
        }
    }
    return reverse;
}

}  // namespace duplora
