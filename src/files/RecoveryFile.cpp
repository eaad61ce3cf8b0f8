#include "files/RecoveryFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "core/Error.h"
#include "core/ViewInfo.h"
#include "core/WriteAll.h"
#include "files/ViewFile.h"

namespace duplora {
namespace {

// Names tried before the folder counts as full of recovery files.
constexpr int kMaxRecoveryNumber = 9999;

void writeNewFile(int fd, const std::string& name, std::string_view bytes) {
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
        ::unlink(name.c_str());
        throw;
    }
}

}  // namespace

bool hasUnsavedChanges(const ViewInfo& view) {
    return view.savedBytes && *view.savedBytes != viewFileBytes(view);
}

std::string writeRecoveryFile(const ViewInfo& view, const std::string& folderPrefix) {
    const std::string bytes = viewFileBytes(view);
    for (int number = 1; number <= kMaxRecoveryNumber; ++number) {
        std::string name = folderPrefix + "DUPLORA-recovered-" + std::to_string(number) + ".DPL";
        // Exclusive, so that nothing of the same name, a link included, is ever written over.
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            throwErrno(errno);
        writeNewFile(fd, name, bytes);
        return name;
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

}  // namespace duplora
