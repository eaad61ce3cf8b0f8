#pragma once
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace duplora {

class Console;
struct ViewInfo;

// A view file holds ten records: the forward strand, the comment line and rows 1 to 8.
constexpr int kViewRecordCount = 10;
using ViewRecords = std::array<std::string, kViewRecordCount>;

// The bytes of a view file: each field between double quotes, its trailing spaces removed
// and every double quote inside it turned into an apostrophe (so that no field can cut the
// next one), ended by CR LF. Nothing follows the tenth line end.
std::string viewFileBytes(const ViewInfo& view);

// Reads records from a view file, quoted ("text" up to the next double quote) or plain (up
// to a comma or a line end, outer blanks dropped). A carriage return or a lone line feed ends
// a line, a line feed after the carriage return or a carriage return after the line feed
// belongs to the same line end; bytes of code 0 are dropped and code 26 ends the file.
class ViewRecordReader {
public:
    // Fills the buffer with up to size bytes and gives how many; 0 at the end of the file.
    using ReadBytes = std::function<std::size_t(char* buffer, std::size_t size)>;

    explicit ViewRecordReader(ReadBytes readBytes);
    // Reads from bytes held in memory.
    explicit ViewRecordReader(std::string bytes);

    // The next record's text, padded with spaces to 80 characters (a longer one whole).
    // Raises error 62 when the file ends before the record begins, and error 5 when the text
    // would grow beyond 32,767 characters.
    std::string readRecord();

private:
    // The next byte, or -1 at the end of the file.
    int peek();
    void advance() { ++position_; }
    std::string readQuoted();
    std::string readPlain();
    // Consumes the byte that follows a carriage return or line feed when it completes the
    // pair.
    void consumePairedLineEnd(int lineEnd);

    ReadBytes readBytes_;
    std::string buffer_;
    std::size_t position_ = 0;
    bool ended_ = false;
};

// The ten records of a view file, each padded to 80 characters; error 62 when there are fewer.
ViewRecords readViewRecords(ViewRecordReader& reader);

// Puts the records in their fields: forward strand, comment line, rows 1 to 8.
void storeViewRecords(const ViewRecords& records, ViewInfo& view);

// Choice 4 of the Options Menu: asks for a name (the default beside the source file, with
// extension .DPL), writes the view to a temporary file in the same directory and renames it
// over the name, so that a failed save leaves the old file whole. Any error is reported and
// the user goes back to the menu with the view unchanged.
void saveViewFile(Console& console, ViewInfo& view);

// The load's question for the file name.
inline constexpr std::string_view kLoadFilePrompt = "Load which DUPLORA file? ";

// The second way into the program: asks for the name of a view file and fills the forward
// strand, the comment line and the eight rows from it. The open is retried with a new name
// while it fails with 52, 53 or 64; other errors pass on.
void loadViewFile(Console& console, ViewInfo& view);

// The load after its question: fills the view from the file sourceFileName names, asked
// again while the open fails with 52, 53 or 64.
void loadNamedViewFile(Console& console, ViewInfo& view);

}  // namespace duplora
