/*
 * Takes typed names and positions apart and writes positions back as text. A typed name is first
 * split into file and record by asking the file system which part exists; the record text is then
 * matched by htslib's region parser against the names a reader offers. Typed text is 1-based and
 * inclusive, while the stretches handed on are 0-based and half open.
 */
#include "sequences/SequenceName.h"

#include <algorithm>

#include <htslib/hts.h>
#include <sys/stat.h>

#include "files/FileName.h"

namespace duplora {
namespace {

// path is typed: it is asked under the name the file system spells it with.
bool existsAsFile(const std::string& path) {
    if (path.empty())
        return false;
    std::string systemName;
    try {
        // A name that cannot be turned into a system name counts as no file, so the split goes on
        // to try a shorter part.
        systemName = systemFileName(path, NameForm::Typed);
    } catch (const Error&) {
        return false;
    }
    struct stat status {};
    return ::stat(systemName.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

// Carries the names through the void pointer that htslib hands back to its lookup function.
struct NameList {
    const std::vector<std::string>* names;
};

// The lookup hts_parse_region calls to turn a name into a number; -1 tells it the name is unknown.
// Among equal names the first wins.
int nameIndex(void* list, const char* name) {
    const std::vector<std::string>& names = *static_cast<NameList*>(list)->names;
    for (std::size_t index = 0; index < names.size(); ++index)
        if (names[index] == name)
            return static_cast<int>(index);
    return -1;
}

}  // namespace

SequenceName splitSequenceName(const std::string& name) {
    if (existsAsFile(name))
        return {name, std::nullopt};
    // Goes from the last colon leftwards, so the longest existing path wins: genome.fa:chr2:1-200
    // tries genome.fa:chr2, then genome.fa, leaving chr2:1-200 as the record. Stopping at colon 0
    // rules out an empty path and keeps colon - 1 from wrapping.
    for (std::size_t colon = name.rfind(':'); colon != std::string::npos && colon > 0;
         colon = name.rfind(':', colon - 1)) {
        std::string path = name.substr(0, colon);
        if (existsAsFile(path))
            return {path, name.substr(colon + 1)};
    }
    return {name, std::nullopt};
}

std::string sequenceFilePath(const std::string& name) {
    return splitSequenceName(name).path;
}

std::optional<RecordStretch> matchRecord(const std::string& typed,
                                         const std::vector<std::string>& names) {
    NameList list{&names};
    int index = -1;
    hts_pos_t begin = 0;
    hts_pos_t end = 0;
    const char* rest = hts_parse_region(typed.c_str(), &index, &begin, &end, nameIndex, &list,
                                        HTS_PARSE_THOUSANDS_SEP);
    // The parser returns null on failure, else where it stopped; text left over means the region
    // was not understood as a whole. For chr2:101-200 it gives begin 100 and end 200.
    if (!rest || *rest != '\0' || index < 0)
        return std::nullopt;
    RecordStretch stretch;
    stretch.begin = begin;
    stretch.end = end >= HTS_POS_MAX ? kToRecordEnd : end;
    return stretch;
}

std::string positionText(std::int64_t position) {
    std::string digits = std::to_string(position < 0 ? -position : position);
    std::string text = position < 0 ? "-" : "";
    for (std::size_t index = 0; index < digits.size(); ++index) {
        // A comma goes before a digit when the digits left are a multiple of three: 1000101 gets
        // one at index 1 (six left) and index 4 (three left).
        if (index > 0 && (digits.size() - index) % 3 == 0)
            text += ',';
        text += digits[index];
    }
    return text;
}

std::string referenceLocation(const std::string& record, std::int64_t first, std::int64_t last) {
    return record + ":" + positionText(first) + "-" + positionText(last);
}

std::optional<std::int64_t> typedPosition(std::string_view text) {
    std::size_t at = 0;
    auto skipBlanks = [&] {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
    };
    auto isDigit = [&] { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    skipBlanks();
    if (at == text.size())
        return 0;
    bool negative = false;
    if (text[at] == '+' || text[at] == '-')
        negative = text[at++] == '-';
    // Low enough that ten times it plus a digit still fits in 64 bits, so digits beyond it cannot
    // overflow the sum.
    constexpr std::int64_t kHeld = INT64_MAX / 10 - 1;
    std::int64_t magnitude = 0;
    bool anyDigit = false;
    bool afterComma = false;
    for (; isDigit() || (anyDigit && at < text.size() && text[at] == ','); ++at) {
        afterComma = text[at] == ',';
        if (afterComma)
            continue;
        anyDigit = true;
        magnitude = std::min(kHeld, magnitude * 10 + (text[at] - '0'));
    }
    // A comma must be followed by a digit, so "1,000," and "1,.5" are refused.
    if (afterComma)
        return std::nullopt;
    int firstFraction = -1;
    bool restNonZero = false;
    if (at < text.size() && text[at] == '.') {
        for (++at; isDigit(); ++at) {
            anyDigit = true;
            if (firstFraction < 0)
                firstFraction = text[at] - '0';
            else
                restNonZero = restNonZero || text[at] != '0';
        }
    }
    skipBlanks();
    if (!anyDigit || at != text.size())
        return std::nullopt;
    // 2.5 stays 2 and 3.5 becomes 4, but 2.51 becomes 3, as a nonzero digit after the 5 puts it
    // past the half. The sign is applied afterwards, so negative numbers round the same way.
    if (firstFraction > 5 || (firstFraction == 5 && (restNonZero || magnitude % 2 == 1)))
        ++magnitude;
    return negative ? -magnitude : magnitude;
}

RecordNotFound::RecordNotFound(const std::string& record, const std::string& path)
    : Error(ErrorNumber::FileNotFound), line_("No record \"" + record + "\" in " + path) {}

}  // namespace duplora
