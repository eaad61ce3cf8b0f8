#include "files/ReplacingFile.h"

#include <cerrno>
#include <random>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "core/Error.h"
#include "core/WriteAll.h"
#include "files/FileAccess.h"

namespace duplora {
namespace {

// Tries of fresh temporary names before giving up; a clash needs another writer in the
// same directory picking the same six random characters.
constexpr int kTemporaryNameTries = 64;
// Links followed before the name counts as a loop, as the system counts them.
constexpr int kMaxLinks = 40;
constexpr std::size_t kReadChunk = 65536;

// The directory part of a path with its trailing slash ("" for a bare name).
std::string directoryPrefix(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string directoryOf(const std::string& prefix) {
    return prefix.empty() ? std::string(".") : prefix;
}

// The file a name stands for: symbolic links followed one by one, so that a link whose
// target does not exist yet gets that target created rather than being replaced by a file.
std::string followLinks(const std::string& name) {
    std::string path = name;
    for (int step = 0; step < kMaxLinks; ++step) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0) {
            if (errno == ENOENT)
                return path;
            throw Error(openErrorNumber(path, errno));
        }
        if (!S_ISLNK(status.st_mode))
            return path;
        std::string link(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1,
                         '\0');
        ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
        if (length < 0)
            throw Error(openErrorNumber(path, errno));
        link.resize(static_cast<std::size_t>(length));
        path = link.starts_with('/') ? link : directoryPrefix(path) + link;
    }
    throw Error(errorFromErrno(ELOOP));
}

std::string randomSuffix(std::mt19937& generator) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);
    std::string suffix;
    for (int index = 0; index < 6; ++index)
        suffix += kLetters[pick(generator)];
    return suffix;
}

// A file system that cannot flush (EINVAL) has nothing more to write.
void flushToDisk(int fd) {
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        throwErrno(errno);
}

void closeChecked(int fd) {
    if (::close(fd) != 0 && errno != EINTR)
        throwErrno(errno);
}

// Makes the rename itself last. A directory that may be written but not read cannot be
// opened for this; the new file is in place all the same.
void flushDirectory(const std::string& prefix) {
    int fd = ::open(directoryOf(prefix).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    int failure = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (failure != 0 && failure != EINVAL && failure != EROFS)
        throwErrno(failure);
}

std::string readWhole(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throwErrno(errno);
    std::string bytes;
    char buffer[kReadChunk];
    for (;;) {
        ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            int failure = errno;
            ::close(fd);
            throwErrno(failure);
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
    return bytes;
}

// Room for size bytes in the file: reserved where the file system can, else the free space
// asked. The file's length and content stay as they were.
void makeRoom(int fd, off_t oldSize, std::size_t size) {
    const off_t length = static_cast<off_t>(size);
    if (length == 0)
        return;
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length) == 0)
        return;
    const int failure = errno;
    if (failure == ENOSPC || failure == EDQUOT) {
        // Gives back what the reservation took beyond the old end.
        [[maybe_unused]] int ignored = ::ftruncate(fd, oldSize);
        throw Error(ErrorNumber::DiskFull);
    }
    if (failure != EOPNOTSUPP && failure != ENOSYS && failure != EINVAL)
        throwErrno(failure);
    struct statvfs space {};
    if (::fstatvfs(fd, &space) != 0 || length <= oldSize)
        return;
    const unsigned long long blocks = ::geteuid() == 0 ? space.f_bfree : space.f_bavail;
    if (blocks * space.f_frsize < static_cast<unsigned long long>(length - oldSize))
        throw Error(ErrorNumber::DiskFull);
}

}  // namespace

ReplacingFile::ReplacingFile(const std::string& name, NameForm form, Backup backup)
    : backup_(backup) {
    checkFileName(name);
    const std::string systemName = systemFileName(name, form);
    checkFileName(systemName);
    target_ = followLinks(systemName);
    directory_ = directoryPrefix(target_);
    struct stat existing {};
    exists_ = ::stat(target_.c_str(), &existing) == 0;
    if (exists_) {
        if (!S_ISREG(existing.st_mode))
            throw Error(ErrorNumber::PathFileAccessError);
        if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0)
            throw Error(openErrorNumber(target_, errno));
        owner_ = existing.st_uid;
        group_ = existing.st_gid;
        mode_ = existing.st_mode & 07777;
        oldSize_ = existing.st_size;
    }
    // A rename would give the other names of the file the old content still.
    if (exists_ && existing.st_nlink > 1)
        openInPlace();
    else
        openTemporary();
}

ReplacingFile::~ReplacingFile() {
    if (fd_ >= 0)
        ::close(fd_);
    discardTemporary();
}

void ReplacingFile::discardTemporary() {
    if (!temporaryPath_.empty())
        ::unlink(temporaryPath_.c_str());
    temporaryPath_.clear();
}

void ReplacingFile::openTemporary() {
    std::random_device seed;
    std::mt19937 generator(seed());
    // Nobody but the writer reads a new content before it is whole and has its mode.
    const mode_t creationMode = exists_ ? 0600 : 0666;
    int failure = 0;
    for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
        std::string path = directory_ + ".duplora-" + randomSuffix(generator);
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, creationMode);
        if (fd_ >= 0) {
            temporaryPath_ = path;
            break;
        }
        failure = errno;
        if (failure != EEXIST)
            break;
    }
    if (fd_ < 0) {
        // A directory that takes no new file still lets an existing file be written.
        if (exists_ && (failure == EACCES || failure == EPERM))
            return openInPlace();
        throw Error(openErrorNumber(target_, failure));
    }
    if (!exists_)
        return;
    struct stat made {};
    bool ownerKept = ::fstat(fd_, &made) == 0 &&
                     ((made.st_uid == owner_ && made.st_gid == group_) ||
                      ::fchown(fd_, owner_, group_) == 0);
    if (!ownerKept || ::fchmod(fd_, mode_) != 0) {
        // Another user's file, written through a group's or everyone's permission: a new
        // file would be ours.
        ::close(fd_);
        fd_ = -1;
        discardTemporary();
        openInPlace();
    }
}

void ReplacingFile::openInPlace() {
    inPlace_ = true;
    fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        throw Error(openErrorNumber(target_, errno));
    struct stat status {};
    if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw Error(ErrorNumber::PathFileAccessError);
    }
}

void ReplacingFile::write(std::string_view bytes) {
    content_.append(bytes);
}

void ReplacingFile::commit() {
    if (backup_ == Backup::Kept && exists_)
        keepBackup();
    if (inPlace_)
        commitInPlace();
    else
        commitByRename();
}

// The old content beside the file as NAME~, when the new one differs. Where the directory
// takes no new file the file is written in place without one.
void ReplacingFile::keepBackup() {
    std::string old = readWhole(target_);
    if (old == content_)
        return;
    const std::string backupName = target_ + "~";
    if (::faccessat(AT_FDCWD, directoryOf(directory_).c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return;
    struct stat status {};
    if (::lstat(backupName.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
        return;
    // A new backup is made empty first with the old file's mode and owner, so that the old
    // content is never readable by more people than could read it before.
    int fd = ::open(backupName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const bool made = fd >= 0;
    if (made) {
        [[maybe_unused]] int owned = ::fchown(fd, owner_, group_);
        [[maybe_unused]] int moded = ::fchmod(fd, mode_);
        ::close(fd);
    }
    try {
        ReplacingFile backup(backupName, NameForm::System);
        backup.write(old);
        backup.commit();
    } catch (const Error&) {
        // A full disk leaves the folder as it was: no empty backup beside the old file.
        if (made)
            ::unlink(backupName.c_str());
        throw;
    }
}

void ReplacingFile::commitByRename() {
    if (int failure = writeAll(fd_, content_))
        throwErrno(failure);
    flushToDisk(fd_);
    int fd = fd_;
    fd_ = -1;
    closeChecked(fd);
    if (::rename(temporaryPath_.c_str(), target_.c_str()) != 0) {
        int failure = errno;
        discardTemporary();
        // A sticky directory lets only a file's owner rename over it.
        if (exists_ && (failure == EPERM || failure == EACCES)) {
            openInPlace();
            return commitInPlace();
        }
        throw Error(openErrorNumber(target_, failure));
    }
    temporaryPath_.clear();
    flushDirectory(directory_);
}

void ReplacingFile::commitInPlace() {
    makeRoom(fd_, oldSize_, content_.size());
    if (::lseek(fd_, 0, SEEK_SET) < 0)
        throwErrno(errno);
    if (int failure = writeAll(fd_, content_))
        throwErrno(failure);
    if (::ftruncate(fd_, static_cast<off_t>(content_.size())) != 0)
        throwErrno(errno);
    flushToDisk(fd_);
    int fd = fd_;
    fd_ = -1;
    closeChecked(fd);
}

void replaceFile(const std::string& name, std::string_view bytes, NameForm form, Backup backup) {
    ReplacingFile file(name, form, backup);
    file.write(bytes);
    file.commit();
}

}  // namespace duplora
