/*
 * Opens regular files for reading, reads small ones whole, and turns failures into numbered errors
 * and their texts. An opening goes through the name check, then the conversion to the system's
 * spelling, then the open, and last a look at what was opened. Reading moves the descriptor's own
 * position, so going back to the start affects later reads through the same object.
 */
#include "files/FileAccess.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Error.h"
#include "core/MessageText.h"
#include "core/WriteAll.h"
#include "files/ReplacingFile.h"

namespace duplora {
namespace {

// For "data/x.fa" this looks at "data", for "/x.fa" at "/"; a name without a slash lies in the
// current folder, which is taken to exist.
bool directoryOfExists(const std::string& name) {
    std::size_t slash = name.find_last_of('/');
    if (slash == std::string::npos)
        return true;
    std::string directory = slash == 0 ? std::string("/") : name.substr(0, slash);
    struct stat status {};
    return ::stat(directory.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

[[noreturn]] void throwOpenError(const std::string& name, int errnoValue) {
    throw Error(openErrorNumber(name, errnoValue));
}

}  // namespace

std::string readSmallFile(const std::string& name, NameForm form) {
    InputFile file(name, form);
    struct stat status {};
    // The size check spares reading a file already too large; the check in the loop catches one
    // that grows meanwhile.
    if (::fstat(file.descriptor(), &status) == 0 &&
        static_cast<std::uintmax_t>(status.st_size) > kLargestSmallFile)
        throw FileTooLarge{};
    std::string text;
    char buffer[1 << 16];
    while (const std::size_t count = file.read(buffer, sizeof buffer)) {
        text.append(buffer, count);
        if (text.size() > kLargestSmallFile)
            throw FileTooLarge{};
    }
    return text;
}

int openErrorNumber(const std::string& name, int errnoValue) {
    // ENOENT stands for both a missing file and a missing folder, so the folder is looked at to
    // tell them apart.
    if (errnoValue == ENOENT && !directoryOfExists(name))
        return static_cast<int>(ErrorNumber::PathNotFound);
    return static_cast<int>(errorFromErrno(errnoValue));
}

void checkFileName(const std::string& name) {
    if (name.empty())
        throw Error(ErrorNumber::BadFileNameOrNumber);
    if (name.find('\0') != std::string::npos)
        throw Error(ErrorNumber::BadFileName);
}

InputFile::InputFile(const std::string& typedName, NameForm form) {
    checkFileName(typedName);
    const std::string name = systemFileName(typedName, form);
    // Opened without waiting, so that a pipe with no writer cannot hold the program up.
    fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0)
        throwOpenError(name, errno);
    struct stat status {};
    // The descriptor is examined, not the name, so the answer is about the file that was opened.
    // The destructor does not run when a constructor throws, hence the close here.
    if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw Error(ErrorNumber::PathFileAccessError);
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
}

InputFile::~InputFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::size_t InputFile::read(char* buffer, std::size_t size) {
    // A read interrupted by a signal is tried again. A count smaller than size is returned as it
    // is; only 0 means the end.
    for (;;) {
        ssize_t count = ::read(fd_, buffer, size);
        if (count >= 0)
            return static_cast<std::size_t>(count);
        if (errno != EINTR)
            throwErrno(errno);
    }
}

void InputFile::rewind() {
    if (::lseek(fd_, 0, SEEK_SET) < 0)
        throwErrno(errno);
}

bool isSpecialFile(const std::string& name) {
    std::error_code failed;
    const std::filesystem::file_status status = std::filesystem::status(name, failed);
    return !failed && std::filesystem::exists(status) &&
           !std::filesystem::is_regular_file(status) && !std::filesystem::is_directory(status);
}

std::string fileFailureText(const std::string& name, const Error& error) {
    std::string text = errorText(error);
    if (std::string link = foreignLinkText(error); !link.empty())
        return text + link;
    if (error.code() != ErrorNumber::PathFileAccessError)
        return text;
    std::error_code failed;
    if (std::filesystem::is_directory(name, failed))
        return text + ": it is a directory";
    if (isSpecialFile(name))
        return text + ": it is not a plain file";
    return text;
}

bool modifiedBefore(const struct timespec& one, const struct timespec& other) {
    // Nanoseconds decide only within the same second; equal times give false.
    if (one.tv_sec != other.tv_sec)
        return one.tv_sec < other.tv_sec;
    return one.tv_nsec < other.tv_nsec;
}

}  // namespace duplora
