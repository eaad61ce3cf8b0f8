#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

#include "core/ViewInfo.h"

namespace duplora {

// A file given as a view file that is something else; what() says why.
//
// A view file holds what the program writes and its editors store, bytes 32 to 254 and the
// line ends, and what a text editor may add (tabs, lone line feeds, the bytes of code 0 that
// reading drops); anything else (bytes 1 to 8, 11, 12, 14 to 25, 27 to 31 and 255) means the
// file is something else, an image or a program, that would otherwise be read as records of
// garbage. Code 26 ends a text file, so what follows it is not looked at.
//
// Ten records of at most 32,767 characters make a file of about 320 KiB; one beyond
// kLargestViewFile bytes is refused rather than read to its end (its bytes of code 0, which
// are dropped, and its blanks before a record could go on for gigabytes).
class NotAViewFile : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::uint64_t kLargestViewFile = 4 * 1024 * 1024;

// Whether a byte may stand in a view file.
bool isViewTextByte(std::uint8_t byte);

// The view in a view file, as the program has it after loading one at its start: the ten
// records in their fields, the reverse strand derived from the forward one, and the name as
// given for the source file name. Raises the numbered errors of opening and reading (53 for
// a missing file, 75 for a folder or a device, ...), and NotAViewFile for what the program
// would not load as a view file when named at its start (fewer than ten records, a first
// byte that is not a double quote, more than ten records) and for a first record that holds
// more than base letters and spaces.
ViewInfo readExportedView(const std::string& name);

}  // namespace duplora
