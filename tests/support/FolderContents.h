#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace duplora {

// The whole content of a file; an empty text for a folder or a file that cannot be read.
std::string readFileBytes(const std::string& name);
// Creates or replaces a file with exactly these bytes.
void writeFileBytes(const std::string& name, std::string_view bytes);
// The names in a folder, sorted.
std::vector<std::string> folderListing(const std::string& folder);

}  // namespace duplora
