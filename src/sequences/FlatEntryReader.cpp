#include "sequences/FlatEntryReader.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/Bases.h"
#include "core/Error.h"
#include "files/TextLineReader.h"

namespace duplora {
namespace {

// The words of a line after its keyword, split at blanks and, in EMBL, at ";".
std::vector<std::string> wordsAfter(std::string_view line, std::size_t keywordLength) {
    std::vector<std::string> words;
    std::string word;
    for (char character : line.substr(std::min(keywordLength, line.size()))) {
        if (character == ' ' || character == '\t' || character == ';') {
            if (!word.empty())
                words.push_back(std::move(word));
            word.clear();
        } else {
            word.push_back(character);
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

// The keywords of the two formats that this reader looks at.
struct FlatKeywords {
    std::string_view entry;
    std::string_view accession;
    std::string_view version;
    std::string_view sequence;
};
constexpr FlatKeywords kGenBank{"LOCUS", "ACCESSION", "VERSION", "ORIGIN"};
constexpr FlatKeywords kEmbl{"ID   ", "AC   ", "", "SQ   "};

bool isKeyword(std::string_view line, std::string_view keyword) {
    if (!line.starts_with(keyword))
        return false;
    // "LOCUS" and "ORIGIN" stand alone or are followed by blanks.
    return line.size() == keyword.size() || keyword.ends_with(' ') || line[keyword.size()] == ' ' ||
           line[keyword.size()] == '\t';
}

bool isEntryEnd(std::string_view line) {
    return line.starts_with("//");
}

// An entry's names from its first line: the LOCUS name; the EMBL ID name, and with its
// sequence version ("SV 3") the accession.version it stands for.
std::vector<std::string> entryNames(std::string_view line, SequenceFormat format) {
    std::vector<std::string> words = wordsAfter(line, format == SequenceFormat::GenBank ? 5 : 2);
    std::vector<std::string> names;
    if (words.empty())
        return names;
    names.push_back(words[0]);
    if (format == SequenceFormat::Embl)
        for (std::size_t index = 1; index + 1 < words.size(); ++index)
            if (words[index] == "SV")
                names.push_back(words[0] + "." + words[index + 1]);
    return names;
}

// Reads the sequence lines of the entry taken up to "//" or the stop position.
void readEntrySequence(TextLineReader& reader, FlatEntry& taken, std::int64_t takeBegin,
                       std::int64_t stop) {
    std::string line;
    while (taken.positions < stop && !reader.atEnd()) {
        reader.readLine(line);
        if (isEntryEnd(line))
            break;
        for (char character : line) {
            char base = nucleotideBase(character);
            if (base == 0)
                continue;
            if (taken.positions >= stop)
                break;
            if (taken.positions++ >= takeBegin)
                taken.bases.push_back(base);
        }
    }
}

}  // namespace

FlatEntry readFlatEntry(TextLineReader& reader, SequenceFormat format,
                        const std::optional<std::string>& record, std::int64_t takeBegin,
                        std::int64_t takeEnd) {
    const FlatKeywords& keywords = format == SequenceFormat::GenBank ? kGenBank : kEmbl;
    std::string line;
    bool inEntry = false;
    bool inAccessions = false;
    FlatEntry taken;
    std::vector<std::string> names;
    while (!reader.atEnd()) {
        reader.readLine(line);
        if (isKeyword(line, keywords.entry)) {
            inEntry = true;
            taken.nameLine = line;
            names = entryNames(line, format);
            continue;
        }
        if (!inEntry)
            continue;
        bool continued = inAccessions && format == SequenceFormat::GenBank && line.starts_with(' ');
        inAccessions = false;
        if (isKeyword(line, keywords.accession) || continued) {
            std::vector<std::string> words =
                wordsAfter(line, continued ? 0 : keywords.accession.size());
            names.insert(names.end(), words.begin(), words.end());
            inAccessions = true;
        } else if (!keywords.version.empty() && isKeyword(line, keywords.version)) {
            std::vector<std::string> words = wordsAfter(line, keywords.version.size());
            if (!words.empty())
                names.push_back(words[0]);
        } else if (isEntryEnd(line)) {
            // An entry without a sequence.
            if (!record || matchRecord(*record, names))
                throw Error(ErrorNumber::InputPastEndOfFile);
            inEntry = false;
        } else if (isKeyword(line, keywords.sequence)) {
            RecordStretch stretch{0, kToRecordEnd};
            if (record) {
                std::optional<RecordStretch> matched = matchRecord(*record, names);
                if (!matched) {
                    while (!reader.atEnd() && !isEntryEnd(reader.readLine()))
                        ;
                    inEntry = false;
                    continue;
                }
                stretch = *matched;
            }
            if (stretch.begin < 0 || stretch.begin >= stretch.end)
                throw Error(ErrorNumber::FileNotFound);
            readEntrySequence(reader, taken, takeBegin, std::min(takeEnd, stretch.end));
            // An entry of no letters is taken whole, empty, as a GCG file without bases;
            // a stretch typed must begin inside the sequence.
            bool whole = stretch.begin == 0 && stretch.end == kToRecordEnd;
            if (!whole && taken.positions <= stretch.begin)
                throw Error(ErrorNumber::FileNotFound);
            taken.recordName = names.empty() ? std::string() : names[0];
            if (record)
                for (const std::string& name : names)
                    if (matchRecord(*record, {name}))
                        taken.recordName = name;
            taken.stretch = stretch;
            return taken;
        }
    }
    // The file ends before a sequence: a cut entry, or no entry at all.
    if (!record || (inEntry && matchRecord(*record, names)))
        throw Error(ErrorNumber::InputPastEndOfFile);
    throw Error(ErrorNumber::FileNotFound);
}

}  // namespace duplora
