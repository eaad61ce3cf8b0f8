/*
 * Holds the program's numbered errors: their messages, the exception that carries them and the
 * translation from errno. A failed system call goes through throwErrno, which picks a number from
 * the errno table and throws an Error whose text is looked up in the message table. Both tables
 * are searched from the top, and both have a fallback, so every number and every errno gives a
 * usable result.
 */
#include "core/Error.h"

#include <cerrno>
#include <string>

namespace duplora {
namespace {

// The number is a plain int because Error can also be built from numbers outside ErrorNumber. The
// messages are literals, so the views errorMessage returns stay valid for the whole run.
struct ErrorText {
    int number;
    std::string_view message;
};

// clang-format off
constexpr ErrorText kErrorTexts[] = {
    {5, "Illegal function call"},
    {14, "Out of string space"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {57, "Device I/O error"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {64, "Bad file name"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {75, "Path/File access error"},
    {76, "Path not found"},
};
// clang-format on

struct ErrnoNumber {
    int errnoValue;
    ErrorNumber number;
};

// ENOENT is ambiguous on its own (missing file or missing directory); the callers that
// open files tell the two apart before they get here, so here it is the missing file.
// clang-format off
constexpr ErrnoNumber kErrnoNumbers[] = {
    {ENOENT, ErrorNumber::FileNotFound},
    {ENOTDIR, ErrorNumber::PathNotFound},
    {ENAMETOOLONG, ErrorNumber::BadFileName},
    {EINVAL, ErrorNumber::BadFileName},
    {EILSEQ, ErrorNumber::BadFileName},
    {EACCES, ErrorNumber::PathFileAccessError},
    {EISDIR, ErrorNumber::PathFileAccessError},
    {ELOOP, ErrorNumber::PathFileAccessError},
    {ETXTBSY, ErrorNumber::PathFileAccessError},
    {EBUSY, ErrorNumber::PathFileAccessError},
    {EPERM, ErrorNumber::PermissionDenied},
    {EROFS, ErrorNumber::PermissionDenied},
    {ENOSPC, ErrorNumber::DiskFull},
    {EDQUOT, ErrorNumber::DiskFull},
    {EFBIG, ErrorNumber::DiskFull},
    {EIO, ErrorNumber::DeviceIoError},
    {ENXIO, ErrorNumber::DeviceUnavailable},
    {ENODEV, ErrorNumber::DeviceUnavailable},
    {ENOMEDIUM, ErrorNumber::DiskNotReady},
    {EMEDIUMTYPE, ErrorNumber::DiskMediaError},
    {ETIMEDOUT, ErrorNumber::DeviceTimeout},
    {ENOMEM, ErrorNumber::OutOfStringSpace},
};
// clang-format on

std::string describe(int number) {
    // This is the text what() returns, such as "error 53: File not found". A number without a
    // message keeps its number: 99 gives "error 99: Unprintable error".
    return "error " + std::to_string(number) + ": " + std::string(errorMessage(number));
}

}  // namespace

std::string_view errorMessage(int number) {
    for (const auto& text : kErrorTexts)
        if (text.number == number)
            return text.message;
    return "Unprintable error";
}

// Delegates to the int constructor, so the text and the stored number come from one place.
Error::Error(ErrorNumber number) : Error(static_cast<int>(number)) {}

Error::Error(int number) : std::runtime_error(describe(number)), number_(number) {}

ErrorNumber errorFromErrno(int errnoValue) {
    for (const auto& entry : kErrnoNumbers)
        if (entry.errnoValue == errnoValue)
            return entry.number;
    // Any errno not in the table ends here, 0 included, so call this only after a real failure.
    return ErrorNumber::DeviceFault;
}

// Takes errno as an argument, so a caller can save it before clean-up calls overwrite it.
void throwErrno(int errnoValue) {
    throw Error(errorFromErrno(errnoValue));
}

}  // namespace duplora
