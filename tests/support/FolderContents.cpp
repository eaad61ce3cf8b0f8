/*
 * Moves whole files between disk and memory as raw bytes and lists a folder in a repeatable order;
 * a missing file reads as empty, while a missing folder makes the listing throw.
 */
#include "support/FolderContents.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace duplora {

std::string readFileBytes(const std::string& name) {
    std::error_code error;
    // With the error_code a failed status query counts as "not a regular file" instead of
    // throwing.
    if (!std::filesystem::is_regular_file(name, error))
        return std::string();
    std::ifstream file(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void writeFileBytes(const std::string& name, std::string_view bytes) {
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open ends here too, as writing to an unopened stream leaves it failed.
    if (!file)
        throw std::runtime_error("cannot write " + name);
}

std::vector<std::string> folderListing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no set order; sorting by byte puts "B" before "a".
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace duplora
