#include "files/ViewFile.h"

#include <algorithm>
#include <utility>

#include "core/Error.h"
#include "core/Sizes.h"
#include "core/Text.h"
#include "core/ViewInfo.h"

namespace duplora {
namespace {

// Bytes asked from the file at a time.
constexpr std::size_t kReadChunk = 4096;

constexpr int kEndOfFile = TextBytes::kEnd;

void appendCharacter(std::string& text, int character) {
    if (text.size() >= kMaxTextLength)
        throw Error(ErrorNumber::IllegalFunctionCall);
    text += static_cast<char>(character);
}

// A field as it is saved: a double quote inside would end the field when read back, so it
// becomes an apostrophe; trailing spaces go.
std::string savedField(const std::string& field) {
    std::string saved = field;
    std::replace(saved.begin(), saved.end(), '"', '\'');
    saved.erase(saved.find_last_not_of(' ') + 1);
    return saved;
}

}  // namespace

std::string viewFileBytes(const ViewInfo& view) {
    std::string bytes;
    auto writeRecord = [&bytes](const std::string& field) {
        bytes += '"';
        bytes += savedField(field);
        bytes += "\"\r\n";
    };
    writeRecord(view.forwardStrand);
    writeRecord(view.commentLine);
    for (int row = 1; row <= kModificationRowCount; ++row)
        writeRecord(view.modificationRow(row));
    return bytes;
}

ViewRecordReader::ViewRecordReader(ByteSource& source) : bytes_(source, kReadChunk) {}

ViewRecordReader::ViewRecordReader(std::string bytes)
    : held_(std::move(bytes)), memory_(std::in_place, held_), bytes_(*memory_, kReadChunk) {}

std::string ViewRecordReader::readRecord() {
    while (bytes_.peek() == ' ')
        bytes_.advance();
    int first = bytes_.peek();
    if (first == kEndOfFile)
        throw Error(ErrorNumber::InputPastEndOfFile);
    std::string text = first == '"' ? readQuoted() : readPlain();
    if (text.size() < kColumns)
        text.resize(kColumns, ' ');
    return text;
}

// Everything up to the next double quote is the text, line ends and commas included. After
// the closing quote and its spaces, a comma or a line end ends the record; any other
// character begins the next one.
std::string ViewRecordReader::readQuoted() {
    bytes_.advance();
    std::string text;
    for (int character = bytes_.peek(); character != kEndOfFile && character != '"';
         character = bytes_.peek()) {
        appendCharacter(text, character);
        bytes_.advance();
    }
    if (bytes_.peek() != '"')
        return text;
    bytes_.advance();
    while (bytes_.peek() == ' ')
        bytes_.advance();
    int next = bytes_.peek();
    if (next == ',') {
        bytes_.advance();
    } else {
        bytes_.takeLineEnd();
    }
    return text;
}

// The text up to a comma or a line end, without its leading spaces and tabs or its trailing
// spaces. Spaces are held back until a character follows them, so that trailing ones never
// count against the length of a text.
std::string ViewRecordReader::readPlain() {
    while (bytes_.peek() == ' ' || bytes_.peek() == '\t')
        bytes_.advance();
    std::string text;
    std::size_t heldSpaces = 0;
    for (int character = bytes_.peek(); character != kEndOfFile; character = bytes_.peek()) {
        bytes_.advance();
        if (character == ',')
            break;
        if (character == '\r' || character == '\n') {
            bytes_.takePartnerOf(character);
            break;
        }
        if (character == ' ') {
            ++heldSpaces;
            continue;
        }
        for (; heldSpaces > 0; --heldSpaces)
            appendCharacter(text, ' ');
        appendCharacter(text, character);
    }
    return text;
}

ViewRecords readViewRecords(ViewRecordReader& reader) {
    ViewRecords records;
    for (std::string& record : records)
        record = reader.readRecord();
    return records;
}

void storeViewRecords(const ViewRecords& records, ViewInfo& view) {
    view.forwardStrand = records[0];
    view.commentLine = records[1];
    for (int row = 1; row <= kModificationRowCount; ++row)
        view.modificationRow(row) = records[static_cast<std::size_t>(row + 1)];
}

}  // namespace duplora
