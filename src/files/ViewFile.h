#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "files/TextLineReader.h"

namespace duplora {

struct ViewInfo;

// A view file holds ten records: the forward strand, the comment line and rows 1 to 8.
constexpr int kViewRecordCount = 10;
using ViewRecords = std::array<std::string, kViewRecordCount>;

// The bytes of a view file: each field between double quotes, its trailing spaces removed
// and every double quote inside it turned into an apostrophe (so that no field can cut the
// next one), ended by CR LF. Nothing follows the tenth line end.
std::string viewFileBytes(const ViewInfo& view);

// Reads records from a view file, quoted ("text" up to the next double quote) or plain (up
// to a comma or a line end, outer blanks dropped), by the text file rules of TextBytes: line
// ends in any pairing, bytes of code 0 dropped, code 26 the end of the file.
class ViewRecordReader {
public:
    explicit ViewRecordReader(ByteSource& source);
    // Reads from bytes held in memory.
    explicit ViewRecordReader(std::string bytes);
    ViewRecordReader(const ViewRecordReader&) = delete;
    ViewRecordReader& operator=(const ViewRecordReader&) = delete;

    // The next record's text, padded with spaces to 80 characters (a longer one whole).
    // Raises error 62 when the file ends before the record begins, and error 5 when the text
    // would grow beyond 32,767 characters.
    std::string readRecord();

private:
    std::string readQuoted();
    std::string readPlain();

    // The bytes of the second constructor, and the source that hands them out.
    std::string held_;
    std::optional<MemoryByteSource> memory_;
    TextBytes bytes_;
};

// The ten records of a view file, each padded to 80 characters; error 62 when there are fewer.
ViewRecords readViewRecords(ViewRecordReader& reader);

// Puts the records in their fields: forward strand, comment line, rows 1 to 8.
void storeViewRecords(const ViewRecords& records, ViewInfo& view);

}  // namespace duplora
