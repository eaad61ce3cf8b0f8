#include "files/RecoveryFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "core/Error.h"
#include "core/ViewInfo.h"
#include "core/WriteAll.h"
#include "files/LinkGuard.h"
#include "files/ViewFile.h"

namespace duplora {
namespace {

// Names tried before the folder counts as full of recovery files.
constexpr int kMaxRecoveryNumber = 9999;
constexpr std::string_view kRecoveryStem = "DUPLORA-recovered-";
constexpr std::string_view kRecoveryExtension = ".DPL";
constexpr std::string_view kKeptNote = "duplora: the unsaved view is kept in ";
constexpr std::string_view kNotKeptNote = "duplora: the unsaved view could not be kept";

// What a crash's handler reads. The bytes are taken into the copy not in use and only then
// named ready, so that a signal coming while they are taken finds the earlier copy whole.
// Everything the handler writes into is here too, made before, not on its stack.
struct CrashCopy {
    std::string bytes[2];
    // The copy to write: 0 or 1, -1 for none.
    std::atomic<int> ready{-1};
    char home[PATH_MAX] = {};
    std::size_t homeLength = 0;
    // Home held open, reached by the links the system would follow, so that the handler
    // walks no path; -1 for none.
    int homeFd = -1;
    char path[PATH_MAX + 64] = {};
    char note[PATH_MAX + 128] = {};
};
CrashCopy crashCopy;

// Appends text at the end of a buffer of the given room; false when it does not fit.
bool append(char* buffer, std::size_t room, std::size_t& length, std::string_view text) {
    if (length + text.size() + 1 > room)
        return false;
    std::memcpy(buffer + length, text.data(), text.size());
    length += text.size();
    buffer[length] = '\0';
    return true;
}

bool appendNumber(char* buffer, std::size_t room, std::size_t& length, int number) {
    char digits[12];
    std::size_t count = 0;
    do {
        digits[sizeof digits - 1 - count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0 && count < sizeof digits);
    return append(buffer, room, length, std::string_view(digits + sizeof digits - count, count));
}

// The whole of the bytes to a new file of that name: true when they are on the disk.
bool writeNewFileFromSignal(int folderFd, const char* path, std::string_view bytes, bool& taken) {
    int fd = ::openat(folderFd, path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    taken = fd < 0 && errno == EEXIST;
    if (fd < 0)
        return false;
    bool written = true;
    std::size_t done = 0;
    while (written && done < bytes.size()) {
        ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (count > 0)
            done += static_cast<std::size_t>(count);
        else if (count < 0 && errno != EINTR)
            written = false;
    }
    if (written && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        written = false;
    if (::close(fd) != 0 && errno != EINTR)
        written = false;
    if (!written)
        ::unlinkat(folderFd, path, 0);
    return written;
}

// A new recovery file in the folder (of the prefix's name); its path is left in
// crashCopy.path.
bool keepInFolder(int folderFd, std::string_view prefix, std::string_view bytes) {
    for (int number = 1; number <= kMaxRecoveryNumber; ++number) {
        std::size_t length = 0;
        const std::size_t room = sizeof crashCopy.path;
        if (!append(crashCopy.path, room, length, prefix) ||
            !append(crashCopy.path, room, length, kRecoveryStem) ||
            !appendNumber(crashCopy.path, room, length, number) ||
            !append(crashCopy.path, room, length, kRecoveryExtension))
            return false;
        bool taken = false;
        if (writeNewFileFromSignal(folderFd, crashCopy.path + prefix.size(), bytes, taken))
            return true;
        if (!taken)
            return false;
    }
    return false;
}

void writeNewFile(int folderFd, int fd, const std::string& name, std::string_view bytes) {
    try {
        if (int failure = writeAll(fd, bytes))
            throwErrno(failure);
        if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
            throwErrno(errno);
        if (::close(fd) != 0 && errno != EINTR) {
            fd = -1;
            throwErrno(errno);
        }
    } catch (const Error&) {
        if (fd >= 0)
            ::close(fd);
        ::unlinkat(folderFd, name.c_str(), 0);
        throw;
    }
}

}  // namespace

bool hasUnsavedChanges(const ViewInfo& view) {
    return view.savedBytes && *view.savedBytes != viewFileBytes(view);
}

std::string writeRecoveryFile(const ViewInfo& view, const std::string& folderPrefix) {
    const std::string bytes = viewFileBytes(view);
    // A folder reached through another user's link in a shared folder is not written.
    const HeldFolder folder =
        folderPrefix.empty() ? HeldFolder() : openFolderForWriting(folderPrefix);
    const int folderFd = folderPrefix.empty() ? AT_FDCWD : folder.fd();
    for (int number = 1; number <= kMaxRecoveryNumber; ++number) {
        std::string name =
            std::string(kRecoveryStem) + std::to_string(number) + std::string(kRecoveryExtension);
        // Exclusive, so that nothing of the same name, a link included, is ever written over.
        int fd = ::openat(folderFd, name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            throwErrno(errno);
        writeNewFile(folderFd, fd, name, bytes);
        return folderPrefix + name;
    }
    throwErrno(EEXIST);
}

std::string keepUnsavedView(const ViewInfo& view, const std::string& home) {
    if (!hasUnsavedChanges(view))
        return std::string();
    int failure = 0;
    try {
        return "duplora: the unsaved view is kept in " + writeRecoveryFile(view);
    } catch (const Error& error) {
        failure = error.number();
    }
    if (!home.empty()) {
        try {
            std::string prefix = home.ends_with('/') ? home : home + "/";
            return "duplora: the unsaved view is kept in " + writeRecoveryFile(view, prefix);
        } catch (const Error&) {
        }
    }
    return "duplora: the unsaved view could not be kept: " + std::string(errorMessage(failure));
}

void prepareCrashRecovery(const std::string& home) {
    crashCopy.homeLength = 0;
    crashCopy.home[0] = '\0';
    if (crashCopy.homeFd >= 0)
        ::close(crashCopy.homeFd);
    crashCopy.homeFd = -1;
    if (home.empty())
        return;
    const std::string prefix = home.ends_with('/') ? home : home + "/";
    if (!append(crashCopy.home, sizeof crashCopy.home, crashCopy.homeLength, prefix)) {
        crashCopy.homeLength = 0;
        return;
    }
    try {
        crashCopy.homeFd = openFolderForWriting(prefix).release();
    } catch (const Error&) {
        // A home that cannot be reached safely takes no recovery file.
        crashCopy.homeLength = 0;
    }
}

void updateCrashRecovery(const ViewInfo& view) {
    std::string bytes = viewFileBytes(view);
    // As hasUnsavedChanges, with the bytes made once: this runs before every key.
    if (!view.savedBytes || *view.savedBytes == bytes) {
        crashCopy.ready.store(-1, std::memory_order_release);
        return;
    }
    const int current = crashCopy.ready.load(std::memory_order_acquire);
    if (current >= 0 && crashCopy.bytes[current] == bytes)
        return;
    const int other = current == 0 ? 1 : 0;
    crashCopy.bytes[other] = std::move(bytes);
    crashCopy.ready.store(other, std::memory_order_release);
}

void clearCrashRecovery() {
    crashCopy.ready.store(-1, std::memory_order_release);
}

std::string_view keepViewOnCrash() {
    const int ready = crashCopy.ready.exchange(-1, std::memory_order_acq_rel);
    if (ready < 0)
        return std::string_view();
    const std::string_view bytes = crashCopy.bytes[ready];
    if (!keepInFolder(AT_FDCWD, "", bytes) &&
        (crashCopy.homeLength == 0 ||
         !keepInFolder(crashCopy.homeFd, std::string_view(crashCopy.home, crashCopy.homeLength),
                       bytes)))
        return kNotKeptNote;
    std::size_t length = 0;
    const std::size_t room = sizeof crashCopy.note;
    if (!append(crashCopy.note, room, length, kKeptNote) ||
        !append(crashCopy.note, room, length, crashCopy.path))
        return kNotKeptNote;
    return std::string_view(crashCopy.note, length);
}

}  // namespace duplora
