#include "editing/EditedLine.h"

namespace duplora {

void fillToEditedColumns(std::string& line) {
    if (line.size() < kEditedColumns)
        line.resize(kEditedColumns, ' ');
}

std::string_view screenColumns(std::string_view text) {
    return text.substr(0, kEditedColumns);
}

}  // namespace duplora
