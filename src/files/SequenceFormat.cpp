#include "files/SequenceFormat.h"

#include <htslib/hts.h>
#include <sys/stat.h>

#include "core/Error.h"
#include "files/FileName.h"
#include "files/SequenceImport.h"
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
        bool letter = (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z');
        if (!letter && character != '.' && character != '-' && character != '*')
            return false;
    }
    return true;
}

bool fastaHasDivider(TextLineReader& reader) {
    std::size_t searched = 0;
    std::string line;
    try {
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

// path is typed: it is asked under the name the file system spells it with.
bool existsAsFile(const std::string& path) {
    if (path.empty())
        return false;
    std::string systemName;
    try {
        systemName = systemFileName(path, NameForm::Typed);
    } catch (const Error&) {
        return false;
    }
    struct stat status {};
    return ::stat(systemName.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

struct NameList {
    const std::vector<std::string>* names;
};

int nameIndex(void* list, const char* name) {
    const std::vector<std::string>& names = *static_cast<NameList*>(list)->names;
    for (std::size_t index = 0; index < names.size(); ++index)
        if (names[index] == name)
            return static_cast<int>(index);
    return -1;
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
            return endsWithDivider(line) || anyLineEndsWithDivider(reader) ? SequenceFormat::Gcg
                                                                           : format;
        }
    }
    return SequenceFormat::Gcg;
}

SequenceName splitSequenceName(const std::string& name) {
    if (existsAsFile(name))
        return {name, std::nullopt};
    for (std::size_t colon = name.rfind(':'); colon != std::string::npos && colon > 0;
         colon = name.rfind(':', colon - 1)) {
        std::string path = name.substr(0, colon);
        if (existsAsFile(path))
            return {path, name.substr(colon + 1)};
    }
    return {name, std::nullopt};
}

std::optional<RecordStretch> matchRecord(const std::string& typed,
                                         const std::vector<std::string>& names) {
    NameList list{&names};
    int index = -1;
    hts_pos_t begin = 0;
    hts_pos_t end = 0;
    const char* rest = hts_parse_region(typed.c_str(), &index, &begin, &end, nameIndex, &list,
                                        HTS_PARSE_THOUSANDS_SEP);
    if (!rest || *rest != '\0' || index < 0)
        return std::nullopt;
    RecordStretch stretch;
    stretch.begin = begin;
    stretch.end = end >= HTS_POS_MAX ? kToRecordEnd : end;
    return stretch;
}

void appendResidueBases(std::string_view text, std::string& bases) {
    for (char character : text) {
        char base = residueBase(character);
        if (base == 0)
            continue;
        if (bases.size() == kMaxTextLength)
            throw Error(ErrorNumber::IllegalFunctionCall);
        bases.push_back(base);
    }
}

}  // namespace duplora
