#pragma once
#include <cstddef>
#include <string>

#include <sys/stat.h>

#include "files/FileName.h"

namespace duplora {

class Error;

// A file opened for reading; failures raise the numbered errors (52 empty name, 53 missing
// file, 76 missing directory, 64 unacceptable name, 75 refused access, ...). Only plain files
// are read: a directory, a device or a pipe is refused with 75, since a device such as
// /dev/zero would never end and a pipe could wait for ever. A typed name is opened as the
// file system spells it (see FileName.h).
class InputFile {
public:
    explicit InputFile(const std::string& name, NameForm form = NameForm::Typed);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Reads up to size bytes; 0 at the end of the file.
    std::size_t read(char* buffer, std::size_t size);
    // Starts reading again from the first byte.
    void rewind();
    // The open file's descriptor, for reading it at offsets; it stays the object's.
    int descriptor() const { return fd_; }

private:
    int fd_ = -1;
};

// The most a small text file read whole may hold (a BED of windows, a page list): a million
// lines of up to a few hundred bytes.
inline constexpr std::size_t kLargestSmallFile = 256u << 20;

// A small file that holds more than kLargestSmallFile bytes: it is not the file asked for.
struct FileTooLarge {};

// Reads a small text file whole. FileTooLarge before reading one whose size says so, or as
// soon as what is read passes kLargestSmallFile (a pipe or a growing file); Error as InputFile
// raises it.
std::string readSmallFile(const std::string& name, NameForm form);

// The error number for a failed open of name with errno, telling a missing directory (76)
// from a missing file (53).
int openErrorNumber(const std::string& name, int errnoValue);

// Raises error 52 for an empty name and 64 for a name the file system cannot take.
void checkFileName(const std::string& name);

// Whether name is a device, a pipe or a socket (named as the file system spells it).
bool isSpecialFile(const std::string& name);

// The command-line tools' text for an error on the file name: errorText, and for error 75,
// where the number alone says little, whether name is a directory or not a plain file.
std::string fileFailureText(const std::string& name, const Error& error);

// Whether one time of modification is earlier than another, to the nanosecond: an index
// older than the file it indexes was made of an earlier content.
bool modifiedBefore(const struct timespec& one, const struct timespec& other);

}  // namespace duplora
