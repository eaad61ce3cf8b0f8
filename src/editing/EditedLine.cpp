/*
 * Pads short text to the screen's width in place, or views its first columns.
 */
#include "editing/EditedLine.h"

#include "core/Sizes.h"

namespace duplora {

void fillToEditedColumns(std::string& line) {
    if (line.size() < kColumns)
        line.resize(kColumns, ' ');
}

std::string_view screenColumns(std::string_view text) {
    return text.substr(0, kColumns);
}

}  // namespace duplora
