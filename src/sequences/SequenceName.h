#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Error.h"

namespace duplora {

// A typed name taken apart: the file, and the record (with its stretch) typed after it.
struct SequenceName {
    std::string path;
    std::optional<std::string> record;
};

// A name that exists as a file is that file; otherwise the longest part before a ":" that
// exists as a file is the file and the rest names the record; otherwise the whole name is
// the file (whose open then fails as usual).
SequenceName splitSequenceName(const std::string& name);

// The file part of a typed name (PATH of PATH:RECORD:BEGIN-END; the name itself when it
// names an existing file), from which default output names are made.
std::string sequenceFilePath(const std::string& name);

// The stretch of a record a typed record names, 0-based and half open; end is open-ended
// (kToRecordEnd) when the typed text gives none.
struct RecordStretch {
    std::int64_t begin = 0;
    std::int64_t end = 0;
};
constexpr std::int64_t kToRecordEnd = INT64_MAX;

// Whether the typed record (samtools region syntax: NAME, NAME:BEGIN, NAME:BEGIN-END,
// 1-based and inclusive, commas allowed, {NAME} for a name holding ":") means the record
// known by any of the names, and which stretch of it.
std::optional<RecordStretch> matchRecord(const std::string& typed,
                                         const std::vector<std::string>& names);

// A position as genome browsers write it, with commas between groups of three digits:
// 248,956,422.
std::string positionText(std::int64_t position);

// Where a stretch of a record lies, as genome browsers write it: chr2:1,000,101-1,000,180.
std::string referenceLocation(const std::string& record, std::int64_t first, std::int64_t last);

// A position typed at a prompt: optional blanks, sign, digits with or without commas
// (1,000,101), and a fraction rounded to the nearest whole number, halves to the even one.
// Nothing for text that is no such number; a number beyond the 64-bit range is held at its
// end. An empty answer is 0.
std::optional<std::int64_t> typedPosition(std::string_view text);

// A record, or a stretch of one, that the file does not hold: error 53, so that the name is
// asked for again, with the line that says what is missing where.
class RecordNotFound : public Error {
public:
    RecordNotFound(const std::string& record, const std::string& path);
    // No record "U01317.1" in genome.fa
    const std::string& line() const { return line_; }

private:
    std::string line_;
};

}  // namespace duplora
