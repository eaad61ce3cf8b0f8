#include "sequences/SequenceFormat.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "core/Error.h"
#include "sequences/GcgReader.h"
#include "files/TextLineReader.h"

namespace duplora {
namespace {

constexpr std::size_t kFastaSearchBytes = 64 * 1024;

bool isBlank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

SequenceFormat formatOfFirstLine(std::string_view line) {
    if (line.starts_with('>'))
        return SequenceFormat::Fasta;
    if (line.starts_with("LOCUS"))
        return SequenceFormat::GenBank;
    if (line.starts_with("ID   "))
        return SequenceFormat::Embl;
    return SequenceFormat::Gcg;
}

// A row of an alignment: letters, gap characters and the stop "*", nothing else.
bool isSequenceRow(std::string_view line) {
    std::size_t last = line.find_last_not_of(" \t");
    for (char character : line.substr(0, last + 1)) {
        bool letter =
            (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z');
        if (!letter && character != '.' && character != '-' && character != '*')
            return false;
    }
    return true;
}

// The first bytes of a source, however much more it holds: a genome is not read whole to be
// told, even where it holds long runs of the bytes of code 0 that a line reader drops.
class SourceStart : public ByteSource {
public:
    SourceStart(ByteSource& source, std::size_t limit) : source_(source), left_(limit) {}
    std::size_t read(char* buffer, std::size_t size) override {
        std::size_t count = source_.read(buffer, std::min(size, left_));
        left_ -= count;
        return count;
    }
    void rewind() override {}
    // Whether the limit cut the source short.
    bool cut() const { return left_ == 0; }

private:
    ByteSource& source_;
    std::size_t left_;
};

// Whether the bytes a line reader takes from the start of the source may hold a divider:
// two dots, with only bytes of code 0 (which it drops) between them, before a code 26 (which
// ends the text). A sequence of bases has no dot, so most FASTA files are told by one pass of
// memchr over their first bytes instead of a walk through their lines.
bool mayHoldDivider(ByteSource& source) {
    source.rewind();
    // Not cleared first: only the bytes read are looked at.
    const auto bytes = std::make_unique_for_overwrite<char[]>(kFastaSearchBytes);
    std::size_t filled = 0;
    while (filled < kFastaSearchBytes) {
        const std::size_t count = source.read(bytes.get() + filled, kFastaSearchBytes - filled);
        if (count == 0)
            break;
        filled += count;
    }
    std::string_view text(bytes.get(), filled);
    text = text.substr(0, text.find(kEndOfFileByte));
    for (std::size_t dot = text.find('.'); dot != std::string_view::npos;
         dot = text.find('.', dot + 1)) {
        const std::size_t next = text.find_first_not_of('\0', dot + 1);
        if (next != std::string_view::npos && text[next] == '.')
            return true;
    }
    return false;
}

bool fastaHasDivider(ByteSource& source) {
    if (!mayHoldDivider(source))
        return false;
    source.rewind();
    SourceStart start(source, kFastaSearchBytes);
    TextLineReader reader(start);
    std::string line;
    try {
        while (!reader.atEnd()) {
            reader.readLine(line);
            // The last line may be cut short by the limit.
            if (reader.atEnd() && start.cut())
                break;
            if (endsWithDivider(line) && !line.starts_with('>') && !isSequenceRow(line))
                return true;
        }
    } catch (const Error& error) {
        // A line of sequence beyond the longest text: a FASTA file of one-line records.
        if (error.code() != ErrorNumber::IllegalFunctionCall)
            throw;
    }
    return false;
}

bool anyLineEndsWithDivider(TextLineReader& reader) {
    std::string line;
    while (!reader.atEnd()) {
        reader.readLine(line);
        if (endsWithDivider(line))
            return true;
    }
    return false;
}

}  // namespace

SequenceFormat recognizeSequenceFormat(ByteSource& source) {
    TextLineReader reader(source);
    std::string line;
    while (!reader.atEnd()) {
        reader.readLine(line);
        if (isBlank(line))
            continue;
        SequenceFormat format = formatOfFirstLine(line);
        switch (format) {
        case SequenceFormat::Gcg:
            return format;
        case SequenceFormat::Fasta:
            return fastaHasDivider(source) ? SequenceFormat::Gcg : format;
        case SequenceFormat::GenBank:
        case SequenceFormat::Embl:
            return endsWithDivider(line) || anyLineEndsWithDivider(reader) ? SequenceFormat::Gcg
                                                                           : format;
        }
    }
    return SequenceFormat::Gcg;
}

}  // namespace duplora
