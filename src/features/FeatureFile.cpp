/*
 * Turns the lines of a BED, GFF3 or GTF file into features with positions from 1, both ends
 * included, and keeps those that overlap a region. FeatureLines hands out lines from the start of
 * the file or, once query has succeeded, from its tabix index. Each data line is split by fieldsOf
 * and parsed by parseBed or parseGff, and readFeatures filters the result. Query needs loadIndex
 * to have returned true. Lines and fields are views into one buffer that the next read overwrites,
 * so kept text is copied into strings.
 */
#include "features/FeatureFile.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <sys/stat.h>

#include <htslib/hts.h>
#include <htslib/kseq.h>
#include <htslib/kstring.h>
#include <htslib/tbx.h>

#include "core/MessageText.h"
#include "core/Text.h"
#include "files/FileAccess.h"
#include "marks/TabixIndexCheck.h"
#include "sequences/CompressedByteSource.h"
#include "sequences/Htslib.h"
#include "tools/ToolCommand.h"

namespace duplora {
namespace {

// Owns the buffer htslib grows as it reads lines. The pointer is null until something has been
// read, hence the empty literal in view(). A view taken from here ends with the next read into the
// same buffer.
struct KString {
    kstring_t text = KS_INITIALIZE;
    ~KString() { ks_free(&text); }
    std::string_view view() const { return std::string_view(text.s ? text.s : "", text.l); }
};

// The tab-separated fields of a line, a carriage return at its end dropped.
std::vector<std::string_view> fieldsOf(std::string_view line) {
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    // Empty columns are kept, so "a", tab, tab, "b" gives three fields with an empty one in the
    // middle, and an empty line gives one empty field. Column counts in the parsers rely on this.
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos)
            return fields;
        line.remove_prefix(tab + 1);
    }
}

// The carriage return goes first, so a blank line with a Windows ending still counts as empty. A
// "##FASTA" line also matches here, which is why readFeatures looks for that one before it calls
// this.
bool isCommentLine(std::string_view line) {
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return line.empty() || line.starts_with('#') || line.starts_with("track") ||
           line.starts_with("browser");
}

// The whole text has to be the number: "12a" stops early and is refused, as are an empty text, a
// leading plus or space, a negative value and one too large for long.
std::optional<long> wholeNumber(std::string_view text) {
    long number = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || failure != std::errc() || end != text.data() + text.size() || number < 0)
        return std::nullopt;
    return number;
}

int hexDigit(char digit) {
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return -1;
}

// GFF3 writes ; = & , tab and control characters in attribute values as %XX.
std::string percentDecoded(std::string_view text) {
    std::string decoded;
    for (std::size_t index = 0; index < text.size(); ++index) {
        // Both digits must lie inside the text. "%3B" becomes 3 * 16 + 11 = 59, a semicolon; a
        // percent sign without two hexadecimal digits after it is copied as it stands.
        if (text[index] == '%' && index + 2 < text.size()) {
            const int high = hexDigit(text[index + 1]);
            const int low = hexDigit(text[index + 2]);
            if (high >= 0 && low >= 0) {
                decoded += static_cast<char>(high * 16 + low);
                // Passes the two digits; the loop's own increment passes the percent sign.
                index += 2;
                continue;
            }
        }
        decoded += text[index];
    }
    return decoded;
}

// The value of a GFF3 attribute (key=value;...), percent-decoded; the first of a list.
std::optional<std::string> gffAttribute(std::string_view attributes, std::string_view key) {
    // Splitting comes before decoding, so an encoded separator stays part of the value: for the
    // key Name, "ID=g1;Name=a%2Cb,c" is cut at the plain comma to "a%2Cb" and then decoded to
    // "a,b".
    while (!attributes.empty()) {
        const std::size_t end = attributes.find(';');
        std::string_view pair = attributes.substr(0, end);
        while (pair.starts_with(' '))
            pair.remove_prefix(1);
        const std::size_t equals = pair.find('=');
        if (equals != std::string_view::npos && pair.substr(0, equals) == key) {
            std::string_view value = pair.substr(equals + 1);
            value = value.substr(0, value.find(','));
            return percentDecoded(value);
        }
        if (end == std::string_view::npos)
            break;
        attributes.remove_prefix(end + 1);
    }
    return std::nullopt;
}

// The value of a GTF attribute (key "value"; ...), without its quotes.
std::optional<std::string> gtfAttribute(std::string_view attributes, std::string_view key) {
    // Walks the pairs one by one instead of splitting at semicolons, because a quoted value may
    // hold a semicolon itself. A name without a value or an unclosed quote ends the search with
    // nothing found.
    while (!attributes.empty()) {
        while (attributes.starts_with(' '))
            attributes.remove_prefix(1);
        const std::size_t space = attributes.find(' ');
        if (space == std::string_view::npos)
            return std::nullopt;
        const std::string_view name = attributes.substr(0, space);
        attributes.remove_prefix(space + 1);
        std::string_view value;
        if (attributes.starts_with('"')) {
            const std::size_t close = attributes.find('"', 1);
            if (close == std::string_view::npos)
                return std::nullopt;
            value = attributes.substr(1, close - 1);
            attributes.remove_prefix(close + 1);
        } else {
            // An unquoted value, such as a bare number, runs to the next semicolon or to the end.
            value = attributes.substr(0, attributes.find(';'));
            attributes.remove_prefix(value.size());
        }
        if (name == key)
            return std::string(value);
        const std::size_t semicolon = attributes.find(';');
        if (semicolon == std::string_view::npos)
            return std::nullopt;
        attributes.remove_prefix(semicolon + 1);
    }
    return std::nullopt;
}

// The first of the keys the attributes hold.
template <typename Lookup>
std::string firstAttribute(std::string_view attributes,
                           std::initializer_list<std::string_view> keys, Lookup lookup) {
    // The order of the keys is the order of preference, not their order in the line. A key that is
    // present with an empty value still ends the search.
    for (std::string_view key : keys)
        if (std::optional<std::string> value = lookup(attributes, key))
            return *value;
    return {};
}

// A line's sequence and its feature.
struct ParsedLine {
    std::string sequence;
    Feature feature;
};

// Columns after the third are optional. The failures thrown here leave the place empty, as this
// function does not know the line's number; readFeatures catches them and adds it.
ParsedLine parseBed(const std::vector<std::string_view>& fields, const std::string& kind) {
    if (fields.size() < 3)
        throw ToolFailure{"", "a BED line has at least 3 tab-separated columns, this one " +
                                  std::to_string(fields.size())};
    const std::optional<long> start = wholeNumber(fields[1]);
    const std::optional<long> end = wholeNumber(fields[2]);
    if (!start || !end)
        throw ToolFailure{"", "a BED start and end are whole numbers from 0"};
    // An empty interval is refused, since its first position would come out past its last. The
    // check also means the start is below some long value, so adding 1 to it cannot overflow.
    if (*end <= *start)
        throw ToolFailure{"", "the BED end " + std::to_string(*end) + " is not past the start " +
                                  std::to_string(*start)};
    ParsedLine parsed{std::string(fields[0]), {}};
    // Counting from 0 with an open end becomes counting from 1 with a closed one by moving the
    // start alone: 99 to 200 in the file is 100 to 200 here, 101 bases either way.
    parsed.feature.first = *start + 1;
    parsed.feature.last = *end;
    if (fields.size() > 3 && fields[3] != ".")
        parsed.feature.name = std::string(fields[3]);
    if (fields.size() > 5 && (fields[5] == "+" || fields[5] == "-"))
        parsed.feature.strand = fields[5][0];
    else if (fields.size() > 5 && fields[5] != ".")
        throw ToolFailure{"", "a BED strand is +, - or ., not " + quotedText(fields[5])};
    parsed.feature.kind = kind;
    return parsed;
}

ParsedLine parseGff(const std::vector<std::string_view>& fields, FeatureForm form) {
    const char* formName = form == FeatureForm::Gtf ? "GTF" : "GFF3";
    if (fields.size() != 9)
        throw ToolFailure{"", std::string("a ") + formName +
                                  " line has 9 tab-separated columns, this one " +
                                  std::to_string(fields.size())};
    const std::optional<long> start = wholeNumber(fields[3]);
    const std::optional<long> end = wholeNumber(fields[4]);
    if (!start || !end || *start < 1)
        throw ToolFailure{"",
                          std::string("a ") + formName + " start and end are whole numbers from 1"};
    // Equal start and end are allowed here, unlike in BED: they mean a single base.
    if (*end < *start)
        throw ToolFailure{"", "the end " + std::to_string(*end) + " is before the start " +
                                  std::to_string(*start)};
    if (fields[6] != "+" && fields[6] != "-" && fields[6] != "." && fields[6] != "?")
        throw ToolFailure{"", std::string("a ") + formName + " strand is +, -, . or ?, not " +
                                  quotedText(fields[6])};
    ParsedLine parsed{
        form == FeatureForm::Gff3 ? percentDecoded(fields[0]) : std::string(fields[0]), {}};
    parsed.feature.first = *start;
    parsed.feature.last = *end;
    // An unknown strand, "?", is stored as '.', the same as no strand, so users of Feature meet
    // three values only.
    parsed.feature.strand = fields[6] == "+" || fields[6] == "-" ? fields[6][0] : '.';
    parsed.feature.kind = std::string(fields[2]);
    parsed.feature.name =
        form == FeatureForm::Gff3
            ? firstAttribute(fields[8], {"Name", "ID"}, gffAttribute)
            : firstAttribute(fields[8], {"gene_name", "transcript_name", "gene_id"}, gtfAttribute);
    return parsed;
}

// What a BED file's features are called in the legend: its name without extensions.
std::string bedKind(const std::string& fileName) {
    // Each extension is taken off at most once and in this order, without regard to case:
    // "peaks.bed.gz" loses ".gz", then ".bed", and leaves "peaks". The compression has to go first
    // to bring ".bed" to the end. A name that is nothing but an extension is kept.
    std::string stem = std::filesystem::path(fileName).filename().string();
    for (const char* extension : {".gz", ".bgz", ".bed"})
        if (stem.size() > std::string_view(extension).size() &&
            upperCase(stem.substr(stem.size() - std::string_view(extension).size())) ==
                upperCase(extension))
            stem.resize(stem.size() - std::string_view(extension).size());
    return stem;
}

// Reads each line through htslib, from the start or only those the index finds.
class FeatureLines {
public:
    explicit FeatureLines(const std::string& fileName) : name_(fileName) {
        // Opened first as the program opens every input: a plain file only.
        InputFile check(fileName, NameForm::System);
        local_ = htslibFileName(fileName);
        file_.reset(hts_open(local_.c_str(), "r"));
        if (!file_)
            throw ToolFailure{"", "htslib cannot open it"};
    }

    // The index beside a compressed file, loaded; false when there is none.
    bool loadIndex() {
        // Region lookup needs the block-wise bgzf compression; plain gzip and uncompressed files
        // return false here and are read from the start.
        if (file_->format.compression != bgzf)
            return false;
        std::string indexName;
        // When both indexes exist the .tbi is taken.
        for (const char* extension : {".tbi", ".csi"}) {
            struct stat status {};
            if (::stat((name_ + extension).c_str(), &status) == 0) {
                indexName = name_ + extension;
                break;
            }
        }
        if (indexName.empty())
            return false;
        // The index and the end of the data file are checked before the index is used, and a
        // failure is turned into the ToolFailure that the rest of this code throws.
        try {
            checkMarksIndex(name_, indexName);
            checkMarksEndOfFile(file_.get());
        } catch (const MarksFileFailure& failure) {
            throw ToolFailure{failure.where, failure.reason};
        }
        // The silent flag keeps htslib from printing a message of its own, so the failure below is
        // the one the user sees.
        index_.reset(tbx_index_load3(local_.c_str(), htslibFileName(indexName).c_str(),
                                     HTS_IDX_SILENT_FAIL));
        if (!index_)
            throw ToolFailure{"", "its index " + quotedText(indexName) +
                                      " cannot be read: index the file again with tabix"};
        return true;
    }

    // Only the lines the index gives for the region from here on; false when the index
    // knows no such sequence.
    bool query(const std::string& sequence, long first, long last) {
        const int id = tbx_name2id(index_.get(), sequence.c_str());
        if (id < 0)
            return false;
        // The iterator counts from 0 with an open end, so positions 100 to 200 are asked for as 99
        // to 200. Setting it also switches next() from reading in sequence to following the index.
        iterator_.reset(tbx_itr_queryi(index_.get(), id, first - 1, last));
        if (!iterator_)
            throw ToolFailure{"", "its index cannot be searched"};
        return true;
    }

    bool next(std::string_view& line) {
        // Both calls return -1 at the end of the data and a lower number on an error, so the two
        // cases are told apart below.
        const int status =
            iterator_ ? tbx_itr_next(file_.get(), index_.get(), iterator_.get(), &line_.text)
                      : hts_getline(file_.get(), KS_SEP_LINE, &line_.text);
        if (status < -1)
            throw ToolFailure{"", "its compressed data is damaged"};
        if (status < 0)
            return false;
        ++number_;
        line = line_.view();
        return true;
    }

    // True only after a successful query, not as soon as an index is loaded.
    bool indexed() const { return iterator_ != nullptr; }
    long number() const { return number_; }

private:
    std::string name_;
    std::string local_;
    // Members are destroyed in reverse order, so the iterator goes before the index and the index
    // before the file.
    HtsFileHandle file_;
    TabixIndex index_;
    HtsIterator iterator_;
    KString line_;
    // Counts the lines handed out. That equals the line's place in the file only when reading from
    // the start, so errors from an indexed read quote the line instead.
    long number_ = 0;
};

}  // namespace

FeatureForm featureFormOf(std::string_view fileName, std::string_view firstDataLine) {
    std::string name = upperCase(std::filesystem::path(fileName).filename().string());
    for (const char* compressed : {".GZ", ".BGZ"})
        if (name.ends_with(compressed))
            name.resize(name.size() - std::string_view(compressed).size());
    if (name.ends_with(".GFF3") || name.ends_with(".GFF"))
        return FeatureForm::Gff3;
    if (name.ends_with(".GTF"))
        return FeatureForm::Gtf;
    if (name.ends_with(".BED"))
        return FeatureForm::Bed;
    // The name did not tell. Nine columns with numbers in the fourth and fifth mean GFF3 or GTF,
    // and an equals sign among the attributes means GFF3, as GTF writes key "value". Anything else
    // is taken as BED, whose parser then reports what does not fit.
    const std::vector<std::string_view> fields = fieldsOf(firstDataLine);
    if (fields.size() == 9 && wholeNumber(fields[3]) && wholeNumber(fields[4]))
        return fields[8].find('=') != std::string_view::npos ? FeatureForm::Gff3 : FeatureForm::Gtf;
    return FeatureForm::Bed;
}

std::vector<Feature> readFeatures(const std::string& fileName, const std::string& sequence,
                                  long first, long last) {
    FeatureLines lines(fileName);
    const bool indexed = lines.loadIndex();
    std::optional<FeatureForm> form;
    const std::string kind = bedKind(fileName);
    std::vector<Feature> features;
    std::string_view line;
    if (indexed) {
        // The form is told before the index is followed, from the file's first lines.
        while (lines.next(line))
            if (!isCommentLine(line)) {
                form = featureFormOf(fileName, line);
                break;
            }
        // A file without data lines, or an index that lacks the sequence, gives an empty list and
        // no failure. The line read above to tell the form is not lost: the query starts its own
        // reading at the region.
        if (!form || !lines.query(sequence, first, last))
            return features;
    }
    while (lines.next(line)) {
        if (line.starts_with("##FASTA"))
            break;
        if (isCommentLine(line))
            continue;
        // Without an index the first data line settles the form, and it then holds for the rest of
        // the file.
        if (!form)
            form = featureFormOf(fileName, line);
        const std::vector<std::string_view> fields = fieldsOf(line);
        ParsedLine parsed;
        try {
            // Parsing comes before the region test, so reading a whole file also fails on a broken
            // line of another sequence; with an index only the lines it returns are checked.
            parsed = *form == FeatureForm::Bed ? parseBed(fields, kind) : parseGff(fields, *form);
        } catch (const ToolFailure& failure) {
            throw ToolFailure{lines.indexed() ? "the line " + quotedText(line.substr(0, 60)) +
                                                    " (read through the index)"
                                              : "line " + std::to_string(lines.number()),
                              failure.reason};
        }
        // An empty sequence name leaves out the name test. Ends count as overlap: a feature at 100
        // to 200 is kept for a region starting at 200 and dropped for one starting at 201.
        if ((!sequence.empty() && parsed.sequence != sequence) || parsed.feature.last < first ||
            parsed.feature.first > last)
            continue;
        features.push_back(std::move(parsed.feature));
    }
    return features;
}

}  // namespace duplora
