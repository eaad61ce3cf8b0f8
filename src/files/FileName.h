#pragma once
#include <string>
#include <string_view>

namespace duplora {

// How a file name's bytes are meant: Typed, as the program holds what the user types (the
// PC character set, code page 437 above 127); System, as the file system holds it (the
// user's locale encoding, as on a command line).
enum class NameForm { Typed, System };

// The encoding of file names: that of the program's character locale, which the start takes
// from the user's (LC_ALL, LC_CTYPE, LANG). The C locale's names are taken as UTF-8, as the
// system's own tools write them.
std::string fileNameCodeset();

// The name the file system knows for a typed name: ASCII bytes as they are, bytes 128 to 255
// as their code page 437 letters in the codeset. A letter the codeset lacks makes the name
// unacceptable: error 64.
std::string systemFileName(std::string_view typedName, std::string_view codeset);
std::string systemFileName(std::string_view typedName);

// The other way, for a name read from the system to be shown or typed on: each character as
// its code page 437 byte, "?" for one the PC lacks or a byte that does not decode.
std::string typedFileName(std::string_view systemName, std::string_view codeset);
std::string typedFileName(std::string_view systemName);

// A name in the form the file system takes.
std::string systemFileName(const std::string& name, NameForm form);

}  // namespace duplora
