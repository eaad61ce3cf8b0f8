#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace duplora {

// A file opened for reading; failures raise the numbered errors (52 empty name, 53 missing
// file, 76 missing directory, 64 unacceptable name, 75 refused access, ...). Only plain files
// are read: a directory, a device or a pipe is refused with 75, since a device such as
// /dev/zero would never end and a pipe could wait for ever.
class InputFile {
public:
    explicit InputFile(const std::string& name);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Reads up to size bytes; 0 at the end of the file.
    std::size_t read(char* buffer, std::size_t size);
    // Starts reading again from the first byte.
    void rewind();

private:
    int fd_ = -1;
};

// A file created (or replaced) for writing, with the same errors as InputFile, 61 for a
// full disk. Closing reports a failed write; the destructor closes without reporting.
class OutputFile {
public:
    explicit OutputFile(const std::string& name);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(std::string_view bytes);
    // Writes what is buffered to the disk and closes the file.
    void close();

private:
    int fd_ = -1;
};

// The error number for a failed open of name with errno, telling a missing directory (76)
// from a missing file (53).
int openErrorNumber(const std::string& name, int errnoValue);

// Raises error 52 for an empty name and 64 for a name the file system cannot take.
void checkFileName(const std::string& name);

}  // namespace duplora
