/*
 * Gives a test its own temporary folder as the current directory, with helpers to read, write and
 * list files there. The working directory belongs to the whole process, so objects that overlap
 * must end in reverse order of creation. Relative names given to the helpers follow whichever
 * directory is current at the call.
 */
#include "support/ScratchFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace duplora {

ScratchFolder::ScratchFolder() {
    // mkdtemp replaces the six X's in place, so it needs a writable string, which then holds the
    // real name.
    std::string pattern = (std::filesystem::temp_directory_path() / "duplora-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
    // Open to others as an ordinary folder is, so that a test may look at it as another user.
    ::chmod(path_.c_str(), 0755);
    // Must be read before the switch, or the destructor would return to the folder it is about to
    // remove.
    previousDirectory_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // Leaves the folder before removing it; errors are dropped because a destructor must not
    // throw.
    std::filesystem::current_path(previousDirectory_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string readFileBytes(const std::string& name) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(name, error))
        return std::string();
    std::ifstream file(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void writeFileBytes(const std::string& name, std::string_view bytes) {
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        throw std::runtime_error("cannot write " + name);
}

std::vector<std::string> folderListing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Makes listings comparable with a fixed expected list, whatever order the file system gives.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace duplora
