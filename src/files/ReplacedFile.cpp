#include "files/ReplacedFile.h"

#include <cerrno>
#include <cstdlib>
#include <random>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/WriteAll.h"
#include "core/Error.h"
#include "files/FileAccess.h"

namespace duplora {
namespace {

// Tries of fresh temporary names before giving up; a clash needs another writer in the
// same directory picking the same six random characters.
constexpr int kTemporaryNameTries = 64;

// The file the name stands for: a symbolic link is followed, so that the link is kept and
// the file it points to gets the new content, as with a plain open for writing.
std::string resolvedTarget(const std::string& name) {
    struct stat status {};
    if (::lstat(name.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
        return name;
    char* resolved = ::realpath(name.c_str(), nullptr);
    if (resolved == nullptr)
        return name;
    std::string target(resolved);
    std::free(resolved);
    return target;
}

// The directory part of a path with its trailing slash ("" for a bare name).
std::string directoryPrefix(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string randomSuffix(std::mt19937& generator) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);
    std::string suffix;
    for (int index = 0; index < 6; ++index)
        suffix += kLetters[pick(generator)];
    return suffix;
}

// A temporary file that removes itself unless it has been renamed into place.
class TemporaryFile {
public:
    TemporaryFile(const std::string& directory, const std::string& errorName) {
        std::random_device seed;
        std::mt19937 generator(seed());
        for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
            path_ = directory + ".duplora-" + randomSuffix(generator);
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ >= 0)
                return;
            if (errno != EEXIST)
                break;
        }
        int failure = errno;
        path_.clear();
        throw Error(openErrorNumber(errorName, failure));
    }
    ~TemporaryFile() {
        if (fd_ >= 0)
            ::close(fd_);
        if (!path_.empty())
            ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

    void close() {
        int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 && errno != EINTR)
            throwErrno(errno);
    }
    // The file now has its final name and must stay.
    void keep() { path_.clear(); }

private:
    std::string path_;
    int fd_ = -1;
};

// A file system that cannot flush (EINVAL) has nothing more to write.
void flushToDisk(int fd) {
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        throwErrno(errno);
}

// Makes the rename itself last. A directory that may be written but not read cannot be
// opened for this; the new file is in place all the same.
void flushDirectory(const std::string& prefix) {
    std::string directory = prefix.empty() ? std::string(".") : prefix;
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    int failure = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (failure != 0 && failure != EINVAL && failure != EROFS)
        throwErrno(failure);
}

}  // namespace

void replaceFile(const std::string& name, std::string_view bytes) {
    checkFileName(name);
    std::string target = resolvedTarget(name);
    struct stat existing {};
    bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        throw Error(ErrorNumber::PathFileAccessError);
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        throw Error(openErrorNumber(name, errno));

    std::string prefix = directoryPrefix(target);
    TemporaryFile temporary(prefix, name);
    if (exists && ::fchmod(temporary.fd(), existing.st_mode & 07777) != 0)
        throwErrno(errno);
    if (int failure = writeAll(temporary.fd(), bytes))
        throwErrno(failure);
    flushToDisk(temporary.fd());
    temporary.close();
    if (::rename(temporary.path().c_str(), target.c_str()) != 0)
        throw Error(openErrorNumber(name, errno));
    temporary.keep();
    flushDirectory(prefix);
}

}  // namespace duplora
