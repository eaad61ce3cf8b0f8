/*
 * Tells the format in one forward pass: the first line that is not blank gives a candidate, and
 * the lines after it may overrule it in favour of GCG. The helpers share one reader, so each
 * search goes on from the line after the last one taken. Nothing here rewinds the source, which is
 * left wherever the reading stopped.
 */
#include "files/SequenceFormat.h"

#include <string>
#include <string_view>

#include "core/Error.h"
#include "files/GcgReader.h"
#include "files/TextLineReader.h"

namespace duplora {
namespace {

constexpr std::size_t kFastaSearchBytes = 64 * 1024;

bool isBlank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// The marks count only at the very start and in upper case: " >x" or "ID x" with a single space
// gives Gcg.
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
    // On a blank line last is npos, and npos + 1 wraps to 0, so the loop sees nothing and the line
    // passes as a row.
    std::size_t last = line.find_last_not_of(" \t");
    for (char character : line.substr(0, last + 1)) {
        bool letter = (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z');
        if (!letter && character != '.' && character != '-' && character != '*')
            return false;
    }
    return true;
}

// "ACGT.." is passed over as a row of gaps, while "Length: 4 .." counts, since its digits, colon
// and spaces cannot stand in a row.
bool fastaHasDivider(TextLineReader& reader) {
    std::size_t searched = 0;
    std::string line;
    try {
        // The limit is tested before a line is read, so the last line may run past it.
        while (searched < kFastaSearchBytes && !reader.atEnd()) {
            reader.readLine(line);
            searched += line.size() + 1;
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
            return fastaHasDivider(reader) ? SequenceFormat::Gcg : format;
        case SequenceFormat::GenBank:
        case SequenceFormat::Embl:
            // The reader is already past the first line, so that line is tested on its own.
            return endsWithDivider(line) || anyLineEndsWithDivider(reader) ? SequenceFormat::Gcg
                                                                           : format;
        }
    }
    return SequenceFormat::Gcg;
}

}  // namespace duplora
