#include "core/Sizes.h"
#include "editing/EditedLine.h"

namespace duplora {

void fillToEditedColumns(std::string& line) {
    if (line.size() < kColumns)
        line.resize(kColumns, ' ');
}

std::string_view screenColumns(std::string_view text) {
    return text.substr(0, kColumns);
}

}  // namespace duplora
