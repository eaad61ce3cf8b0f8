#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace duplora {

// A fresh temporary folder that a test works in: it becomes the current directory while
// the object lives, so that relative file names land in it, and is removed afterwards.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string previousDirectory_;
};

// The whole content of a file; an empty text for a folder or a file that cannot be read.
std::string readFileBytes(const std::string& name);
// Creates or replaces a file with exactly these bytes.
void writeFileBytes(const std::string& name, std::string_view bytes);
// The names in a folder, sorted.
std::vector<std::string> folderListing(const std::string& folder);

}  // namespace duplora
