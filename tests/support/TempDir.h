#pragma once
#include <filesystem>
#include <string>

namespace duplora {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path of a file in the folder.
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Writes bytes to a file in the folder and gives its path.
    std::string write(const std::string& name, const std::string& bytes) const;
    // The bytes of a file in the folder.
    std::string read(const std::string& name) const;

private:
    std::filesystem::path path_;
};

}  // namespace duplora

namespace duplora {

// Makes a folder the working folder for the life of the object, so that tests can use
// plain relative file names as a user types them.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::filesystem::path& path)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~WorkingDirectory() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    std::filesystem::path previous_;
};

}  // namespace duplora
