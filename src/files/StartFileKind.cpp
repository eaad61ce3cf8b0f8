#include "files/StartFileKind.h"

#include <cstddef>

#include "core/Error.h"
#include "files/FileAccess.h"
#include "files/TextLineReader.h"
#include "files/ViewFile.h"

namespace duplora {
namespace {

bool onlySpaces(const std::string& text) {
    return text.find_first_not_of(' ') == std::string::npos;
}

// Whether the first byte other than a space (and the bytes of code 0 that reading drops) is
// a double quote.
bool beginsWithQuote(InputFile& file) {
    char buffer[512];
    for (std::size_t count; (count = file.read(buffer, sizeof buffer)) > 0;) {
        for (std::size_t index = 0; index < count; ++index) {
            if (buffer[index] != ' ' && buffer[index] != '\0')
                return buffer[index] == '"';
        }
    }
    return false;
}

bool holdsTenRecordsAlone(InputFile& file) {
    FileByteSource source(file);
    ViewRecordReader reader(source);
    readViewRecords(reader);
    // What follows the tenth record must read as empty records up to the end of the file:
    // a blank line is an empty plain record, and the end raises error 62.
    for (;;) {
        try {
            if (!onlySpaces(reader.readRecord()))
                return false;
        } catch (const Error& error) {
            return error.code() == ErrorNumber::InputPastEndOfFile;
        }
    }
}

}  // namespace

bool holdsViewRecords(InputFile& file) {
    if (!beginsWithQuote(file))
        return false;
    file.rewind();
    return holdsTenRecordsAlone(file);
}

StartFileKind startFileKindOf(const std::string& name) {
    try {
        InputFile file(name);
        return holdsViewRecords(file) ? StartFileKind::ViewFile : StartFileKind::Sequence;
    } catch (const Error&) {
        // Fewer than ten records, a record too long, or a name that does not open: the
        // import reads the name and reports what is wrong with it.
        return StartFileKind::Sequence;
    }
}

}  // namespace duplora
