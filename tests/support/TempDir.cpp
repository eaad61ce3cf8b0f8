/*
 * Makes a uniquely named folder for a test and reaches files in it by full path, leaving the
 * working directory alone.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace duplora {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "duplora-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // A test may have taken away the owner's rights on the folder; without them an ordinary user
    // could not remove its contents.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& bytes) const {
    std::string full = file(name);
    // Replaces an existing file; the stream closes on return, so the bytes are readable by then.
    std::ofstream out(full, std::ios::binary);
    out << bytes;
    return full;
}

std::string TempDir::read(const std::string& name) const {
    // A file that cannot be opened reads as empty text.
    std::ifstream in(file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace duplora
