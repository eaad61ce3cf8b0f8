#pragma once
#include <string>
#include <string_view>

#include "core/Sizes.h"

namespace duplora {

// Fills a line that is shorter than 80 columns with spaces up to 80, so that every store in
// columns 1 to 80 replaces a character. An empty line becomes 80 spaces; a line of 80 or
// more is left alone.
void fillToEditedColumns(std::string& line);

// The part of a text that fits on one screen row, so that a longer line read from a view file
// written elsewhere cannot push the lines below it off their rows.
std::string_view screenColumns(std::string_view text);

}  // namespace duplora
