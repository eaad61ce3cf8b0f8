#include "export/ExportedView.h"

#include <cstddef>
#include <cstdio>
#include <string>

#include "core/Bases.h"
#include "core/Error.h"
#include "files/FileAccess.h"
#include "files/StartFileKind.h"
#include "files/TextLineReader.h"
#include "files/ViewFile.h"

namespace duplora {
namespace {

constexpr std::size_t kDrainChunk = 4096;

[[noreturn]] void throwNotText(std::uint64_t offset, std::uint8_t byte) {
    char text[96];
    std::snprintf(text, sizeof text, "byte 0x%02X at offset %llu is not text", byte,
                  static_cast<unsigned long long>(offset));
    throw NotAViewFile(text);
}

// Passes the file's bytes on to the record reader, checking each on the way; after code 26
// nothing more is checked.
class CheckedBytes : public ByteSource {
public:
    explicit CheckedBytes(InputFile& file) : file_(file) {}

    std::size_t read(char* buffer, std::size_t size) override {
        const std::size_t count = file_.read(buffer, size);
        if (!ended_ && offset_ + count > kLargestViewFile)
            throw NotAViewFile("it is longer than " + std::to_string(kLargestViewFile) + " bytes");
        for (std::size_t index = 0; index < count && !ended_; ++index, ++offset_) {
            const auto byte = static_cast<std::uint8_t>(buffer[index]);
            if (byte == static_cast<std::uint8_t>(kEndOfFileByte))
                ended_ = true;
            else if (!isViewTextByte(byte))
                throwNotText(offset_, byte);
        }
        return count;
    }

    void rewind() override {
        file_.rewind();
        offset_ = 0;
        ended_ = false;
    }

    // Checks what the records left unread.
    void checkRest() {
        char buffer[kDrainChunk];
        while (!ended_ && read(buffer, sizeof buffer) > 0) {
        }
    }

private:
    InputFile& file_;
    std::uint64_t offset_ = 0;
    bool ended_ = false;
};

}  // namespace

bool isViewTextByte(std::uint8_t byte) {
    return byte == 0 || byte == '\t' || byte == '\n' || byte == '\r' || (byte >= 32 && byte <= 254);
}

ViewInfo readExportedView(const std::string& name) {
    InputFile file(name, NameForm::System);
    CheckedBytes checked(file);
    ViewRecordReader reader(checked);
    ViewRecords records;
    try {
        records = readViewRecords(reader);
    } catch (const Error& error) {
        if (error.code() == ErrorNumber::InputPastEndOfFile)
            throw NotAViewFile("it ends before its tenth record");
        throw;
    }
    checked.checkRest();
    // What the program takes for a view file when it is named at the start, so that a FASTA
    // file or a BED file of ten lines is not drawn as a view.
    file.rewind();
    if (!holdsViewRecords(file))
        throw NotAViewFile("it is not ten quoted records alone");
    if (!holdsOnlyBaseLetters(records[0]))
        throw NotAViewFile("its first record holds more than base letters");

    ViewInfo view;
    storeViewRecords(records, view);
    view.reverseStrand = complementStrand(view.forwardStrand);
    view.sourceFileName = name;
    return view;
}

}  // namespace duplora
