#include "files/ReplacingFile.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "core/Error.h"
#include "core/MessageText.h"
#include "core/WriteAll.h"
#include "files/FileAccess.h"
#include "files/LinkGuard.h"
#include "files/SignalCleanup.h"

namespace duplora {
namespace {

// Tries of fresh temporary names before giving up; a clash needs another writer in the
// same directory picking the same six random characters.
constexpr int kTemporaryNameTries = 64;
constexpr std::size_t kReadChunk = 65536;
// What writeThrough gathers before a write to the temporary file.
constexpr std::size_t kWriteChunk = 1 << 18;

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
void flushDirectory(int folderFd) {
    int fd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    int failure = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (failure != 0 && failure != EINVAL && failure != EROFS)
        throwErrno(failure);
}

std::string readWhole(int folderFd, const std::string& name) {
    int fd = ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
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

// A new file of a free temporary name in the folder, written only by its maker and removed
// by the handler of a signal that ends the process: its descriptor, or -1 with errno.
int openNewTemporary(int folderFd, mode_t mode, std::string& name, TemporaryFileEntry& entry) {
    std::random_device seed;
    std::mt19937 generator(seed());
    entry.begin(folderFd);
    for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
        std::string tried = ".duplora-" + randomSuffix(generator);
        int fd = ::openat(folderFd, tried.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            entry.made(tried);
            name = tried;
            return fd;
        }
        if (errno != EEXIST)
            break;
    }
    const int failure = errno;
    entry.made(std::string());
    errno = failure;
    return -1;
}

// Gives a new file the owner, group and mode of the file whose content it takes. Where the
// group cannot be kept, its permissions are not given to the user's own group either.
void takeOwnership(int fd, uid_t owner, gid_t group, mode_t mode) {
    struct stat made {};
    if (::fstat(fd, &made) != 0)
        throwErrno(errno);
    bool groupKept = made.st_gid == group;
    if (made.st_uid != owner || !groupKept) {
        if (::fchown(fd, owner, group) == 0)
            groupKept = true;
        else if (!groupKept)
            groupKept = ::fchown(fd, static_cast<uid_t>(-1), group) == 0;
    }
    if (::fchmod(fd, groupKept ? mode : mode & ~static_cast<mode_t>(S_IRWXG)) != 0)
        throwErrno(errno);
}

}  // namespace

ReplacingFile::ReplacingFile(const std::string& name, NameForm form, Backup backup)
    : backup_(backup) {
    checkFileName(name);
    const std::string systemName = systemFileName(name, form);
    checkFileName(systemName);
    WritePlace place = followForWriting(systemName);
    target_ = std::move(place.spelled);
    base_ = std::move(place.name);
    folderFd_ = place.folder.release();
    try {
        openTarget();
    } catch (...) {
        release();
        throw;
    }
}

void ReplacingFile::openTarget() {
    // A name that ends in "/" is a folder's.
    if (base_.empty())
        throw Error(ErrorNumber::PathFileAccessError);
    struct stat existing {};
    exists_ = ::fstatat(folderFd_, base_.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists_ && errno != ENOENT)
        throw Error(openErrorNumber(target_, errno));
    if (exists_) {
        // A link here has been put in place of the file since the links were followed.
        if (!S_ISREG(existing.st_mode))
            throw Error(ErrorNumber::PathFileAccessError);
        if (::faccessat(folderFd_, base_.c_str(), W_OK, AT_EACCESS) != 0)
            throw Error(openErrorNumber(target_, errno));
        device_ = existing.st_dev;
        inode_ = existing.st_ino;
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
    release();
}

void ReplacingFile::release() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    discardTemporary();
    if (folderFd_ >= 0)
        ::close(folderFd_);
    folderFd_ = -1;
}

void ReplacingFile::discardTemporary() {
    if (!temporaryName_.empty())
        ::unlinkat(folderFd_, temporaryName_.c_str(), 0);
    temporaryName_.clear();
    temporaryEntry_.forget();
}

void ReplacingFile::openTemporary() {
    // Nobody but the writer reads a new content before it is whole and has its mode.
    const mode_t creationMode = exists_ ? 0600 : 0666;
    fd_ = openNewTemporary(folderFd_, creationMode, temporaryName_, temporaryEntry_);
    const int failure = fd_ < 0 ? errno : 0;
    if (fd_ < 0) {
        // A directory that takes no new file still lets an existing file be written.
        if (exists_ && (failure == EACCES || failure == EPERM))
            return openInPlace();
        throw Error(openErrorNumber(target_, failure));
    }
    if (!exists_)
        return;
    struct stat made {};
    bool ownerKept =
        ::fstat(fd_, &made) == 0 &&
        ((made.st_uid == owner_ && made.st_gid == group_) || ::fchown(fd_, owner_, group_) == 0);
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
    fd_ = ::openat(folderFd_, base_.c_str(),
                   O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        throw Error(openErrorNumber(target_, errno));
    // Still the file that was checked, not one put in its place since.
    struct stat status {};
    if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode) ||
        (exists_ && (status.st_dev != device_ || status.st_ino != inode_))) {
        ::close(fd_);
        fd_ = -1;
        throw Error(ErrorNumber::PathFileAccessError);
    }
}

void ReplacingFile::write(std::string_view bytes) {
    content_.append(bytes);
}

void ReplacingFile::writeThrough(std::string_view bytes) {
    content_.append(bytes);
    if (inPlace_ || backup_ == Backup::Kept || content_.size() < kWriteChunk)
        return;
    if (int failure = writeAll(fd_, content_))
        throwErrno(failure);
    writtenThrough_ = true;
    content_.clear();
}

void ReplacingFile::stage() {
    if (inPlace_ || (backup_ == Backup::Kept && exists_) || fd_ < 0)
        return;
    if (int failure = writeAll(fd_, content_))
        throwErrno(failure);
    content_.clear();
    struct stat status {};
    if (::fstat(fd_, &status) != 0)
        throwErrno(errno);
    stagedDevice_ = status.st_dev;
    staged_ = true;
}

void ReplacingFile::syncStaged() {
    if (staged_ && fd_ >= 0 && ::syncfs(fd_) != 0)
        throwErrno(errno);
}

void ReplacingFile::syncFolder() {
    // A folder that may be written but not read cannot be opened for this, as for its flush.
    int fd = ::openat(folderFd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    const int failure = ::syncfs(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (failure != 0)
        throwErrno(failure);
}

BackupOutcome ReplacingFile::commit(Durability durability) {
    BackupOutcome outcome = BackupOutcome::AsAsked;
    if (backup_ == Backup::Kept && exists_)
        outcome = keepBackup();
    if (inPlace_)
        commitInPlace();
    else
        commitByRename(durability);
    return outcome;
}

// The old content beside the file as NAME~, when the new one differs: always a new file,
// made under a temporary name with the old file's owner, group and mode, so that the old
// content is never readable by more people than could read it before, then renamed over the
// old NAME~. Where the directory takes no new file the file is written without one.
BackupOutcome ReplacingFile::keepBackup() {
    std::string old = readWhole(folderFd_, base_);
    if (old == content_)
        return BackupOutcome::AsAsked;
    const std::string backupName = base_ + "~";
    if (::faccessat(folderFd_, ".", W_OK | X_OK, AT_EACCESS) != 0)
        return BackupOutcome::AsAsked;
    struct stat status {};
    if (::fstatat(folderFd_, backupName.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        if (status.st_uid != ::geteuid() && status.st_uid != owner_)
            return BackupOutcome::AnotherUsersLeft;
        if (!S_ISREG(status.st_mode))
            return BackupOutcome::AsAsked;
    }
    std::string temporary;
    TemporaryFileEntry entry;
    int fd = openNewTemporary(folderFd_, 0600, temporary, entry);
    if (fd < 0) {
        if (errno == EACCES || errno == EPERM)
            return BackupOutcome::AsAsked;
        throw Error(openErrorNumber(target_, errno));
    }
    try {
        takeOwnership(fd, owner_, group_, mode_);
        if (int failure = writeAll(fd, old))
            throwErrno(failure);
        flushToDisk(fd);
        int written = fd;
        fd = -1;
        closeChecked(written);
    } catch (const Error&) {
        // A full disk leaves the folder as it was: no backup beside the old file.
        if (fd >= 0)
            ::close(fd);
        ::unlinkat(folderFd_, temporary.c_str(), 0);
        throw;
    }
    if (::renameat(folderFd_, temporary.c_str(), folderFd_, backupName.c_str()) != 0) {
        const int failure = errno;
        ::unlinkat(folderFd_, temporary.c_str(), 0);
        // A sticky folder lets only its owner rename over another user's NAME~, made there
        // since it was looked at.
        if (failure == EPERM || failure == EACCES)
            return BackupOutcome::AnotherUsersLeft;
        throwErrno(failure);
    }
    return BackupOutcome::AsAsked;
}

void ReplacingFile::commitByRename(Durability durability) {
    if (int failure = writeAll(fd_, content_))
        throwErrno(failure);
    const bool synced = staged_ && durability == Durability::SyncedByCaller;
    if (!synced)
        flushToDisk(fd_);
    int fd = fd_;
    fd_ = -1;
    closeChecked(fd);
    if (::renameat(folderFd_, temporaryName_.c_str(), folderFd_, base_.c_str()) != 0) {
        int failure = errno;
        // A sticky directory lets only a file's owner rename over it.
        const bool inPlace = exists_ && (failure == EPERM || failure == EACCES);
        if (inPlace && (writtenThrough_ || staged_))
            content_ = readWhole(folderFd_, temporaryName_);
        discardTemporary();
        if (inPlace) {
            openInPlace();
            return commitInPlace();
        }
        throw Error(openErrorNumber(target_, failure));
    }
    temporaryName_.clear();
    temporaryEntry_.forget();
    if (!synced)
        flushDirectory(folderFd_);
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

std::string foreignLinkText(const Error& error) {
    const auto* link = dynamic_cast<const ForeignLink*>(&error);
    if (link == nullptr)
        return std::string();
    return ": " + quotedText(link->link()) +
           " is another user's symbolic link in a shared folder, which is not followed";
}

BackupOutcome replaceFile(const std::string& name, std::string_view bytes, NameForm form,
                          Backup backup) {
    ReplacingFile file(name, form, backup);
    file.write(bytes);
    return file.commit();
}

}  // namespace duplora
