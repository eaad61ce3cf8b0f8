#pragma once
#include <stdexcept>
#include <string_view>

namespace duplora {

// The numbered errors an operation can raise. The numbers are those the user sees in
// "Unrecoverable error--" and that decide between a retry and the end of the program.
enum class ErrorNumber : int {
    IllegalFunctionCall = 5,
    OutOfStringSpace = 14,
    DeviceTimeout = 24,
    DeviceFault = 25,
    BadFileNameOrNumber = 52,
    FileNotFound = 53,
    DeviceIoError = 57,
    DiskFull = 61,
    InputPastEndOfFile = 62,
    BadFileName = 64,
    DeviceUnavailable = 68,
    PermissionDenied = 70,
    DiskNotReady = 71,
    DiskMediaError = 72,
    PathFileAccessError = 75,
    PathNotFound = 76,
};

// The message of an error number; "Unprintable error" for a number without one.
std::string_view errorMessage(int number);

// A failed operation. Every failure travels as one of these; nothing returns a status.
class Error : public std::runtime_error {
public:
    explicit Error(ErrorNumber number);
    explicit Error(int number);
    int number() const { return number_; }
    ErrorNumber code() const { return static_cast<ErrorNumber>(number_); }

private:
    int number_;
};

// The error number for a failed system call's errno, in one table for the whole program.
ErrorNumber errorFromErrno(int errnoValue);

// Throws the error that errno names.
[[noreturn]] void throwErrno(int errnoValue);

}  // namespace duplora
