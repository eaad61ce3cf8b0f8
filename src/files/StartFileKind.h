#pragma once
#include <string>

namespace duplora {

// What a file named when the program is started holds.
enum class StartFileKind { ViewFile, Sequence };

// A file is a view file when its first byte other than a space is a double quote and it
// holds ten records followed by nothing but blank lines and spaces: what the program saves,
// also after a text editor changed its line ends. Everything else, a file that cannot be
// opened included, is a sequence for the import, which then raises the open's error or reads
// what the name means. The extension plays no part.
StartFileKind startFileKindOf(const std::string& name);

class InputFile;

// The test of startFileKindOf on a file open from its first byte: whether it begins with a
// double quote and holds ten records followed by nothing but blank lines and spaces. Raises
// the errors of reading it (62 for fewer than ten records, 5 for a record too long).
bool holdsViewRecords(InputFile& file);

}  // namespace duplora
