#include "marks/MarksLine.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "console/MessageText.h"
#include "core/Text.h"

namespace duplora {
namespace {

constexpr char kTab = '\t';

// The columns of a line, held without taking memory per line: a file has millions of lines.
// Only the first kKeptColumns are kept; the count goes on beyond them.
class Columns {
public:
    static constexpr std::size_t kKeptColumns = 24;
    void push_back(std::string_view column) {
        if (count_ < kKeptColumns)
            items_[count_] = column;
        ++count_;
    }
    void pop_back() { --count_; }
    std::string_view back() const { return items_[std::min(count_, kKeptColumns) - 1]; }
    std::size_t size() const { return count_; }
    std::string_view operator[](std::size_t index) const { return items_[index]; }

private:
    std::array<std::string_view, kKeptColumns> items_{};
    std::size_t count_ = 0;
};

// The columns of a line: split at tabs, or at runs of spaces in a line without a tab (a
// table typed by hand). Older modkit writes the columns from the tenth on with spaces
// between them, so there spaces split as well.
Columns splitColumns(std::string_view line) {
    Columns columns;
    auto splitAt = [&columns](std::string_view text, char separator, bool runs) {
        std::size_t start = 0;
        for (;;) {
            std::size_t end = text.find(separator, start);
            std::string_view column = text.substr(start, end == std::string_view::npos ? end : end - start);
            if (!runs || !column.empty())
                columns.push_back(column);
            if (end == std::string_view::npos)
                return;
            start = end + 1;
        }
    };
    if (line.find(kTab) == std::string_view::npos) {
        splitAt(line, ' ', true);
        return columns;
    }
    splitAt(line, kTab, false);
    if (columns.size() >= 10 && columns.size() < 11) {
        std::string_view tail = columns.back();
        if (tail.find(' ') != std::string_view::npos) {
            columns.pop_back();
            splitAt(tail, ' ', true);
        }
    }
    return columns;
}

std::string numberWord(std::size_t count) {
    return std::to_string(count);
}

// A line must be text: a byte such as 0 or 1 means the file is something else.
void checkText(std::string_view line) {
    for (std::size_t index = 0; index < line.size(); ++index) {
        const auto byte = static_cast<unsigned char>(line[index]);
        if ((byte < 32 && byte != kTab) || byte == 127) {
            char text[64];
            std::snprintf(text, sizeof text, "byte 0x%02X at byte %zu of the line is not text",
                          byte, index + 1);
            throw BadMarksLine{std::string(text) + ": is it a binary file?"};
        }
    }
}

bool isDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (char character : text)
        if (character < '0' || character > '9')
            return false;
    return true;
}

// A whole number of at most 15 digits (positions beyond any genome are refused, so that
// sums of them cannot overflow).
long wholeNumber(std::string_view text, std::string_view what) {
    if (!isDigits(text))
        throw BadMarksLine{"the " + std::string(what) + " " + quotedText(text) + " is not a whole number"};
    if (text.size() > 15)
        throw BadMarksLine{"the " + std::string(what) + " " + quotedText(text) + " is too large"};
    long value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

bool isStrandWord(std::string_view text) {
    return text == "+" || text == "-" || text == ".";
}

MarkStrands strandOf(std::string_view text) {
    if (text == "+")
        return MarkStrands::Forward;
    if (text == "-")
        return MarkStrands::Reverse;
    if (text == ".")
        return MarkStrands::Both;
    throw BadMarksLine{"unknown strand " + quotedText(text) + ": use +, - or ."};
}

RowPlace placeOf(std::string_view text) {
    if (std::optional<RowPlace> place = rowPlaceNamed(text))
        return *place;
    throw BadMarksLine{"unknown place " + quotedText(text) + ": use beside, backbone, major or minor"};
}

char symbolOf(std::string_view text) {
    if (text.size() == 1 && isSymbolCode(text[0]))
        return text[0];
    throw BadMarksLine{"unknown symbol " + quotedText(text) + ": use one of " + symbolCodeList()};
}

std::string_view withoutCarriageReturn(std::string_view line) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

struct Interval {
    long firstPosition;
    long lastPosition;
};

// BED's 0-based, half-open start and end as reference positions from 1.
Interval bedInterval(std::string_view start, std::string_view end) {
    long startValue = wholeNumber(start, "start");
    long endValue = wholeNumber(end, "end");
    if (endValue < startValue)
        throw BadMarksLine{"the end " + std::string(end) + " lies before the start " +
                           std::string(start)};
    return {startValue + 1, endValue};
}

std::string_view sequenceNameOf(std::string_view column) {
    if (column.empty())
        throw BadMarksLine{"the first column, the name of the sequence, is empty"};
    return column;
}

MarkedStretch parseTableLine(const Columns& columns) {
    if (columns.size() != 4)
        throw BadMarksLine{"a marks table line has 4 columns (position, strand, place, symbol); "
                           "this one has " + numberWord(columns.size())};
    MarkedStretch stretch;
    stretch.firstPosition = wholeNumber(columns[0], "position");
    if (stretch.firstPosition == 0)
        throw BadMarksLine{"the position 0 is before the first base, 1"};
    stretch.lastPosition = stretch.firstPosition;
    stretch.strands = strandOf(columns[1]);
    stretch.place = placeOf(columns[2]);
    stretch.symbol = symbolOf(columns[3]);
    return stretch;
}

// The reference name and the bases of the first three columns of a BED or bedMethyl line.
MarkedStretch bedStretch(const Columns& columns) {
    MarkedStretch stretch;
    stretch.sequenceName = sequenceNameOf(columns[0]);
    Interval interval = bedInterval(columns[1], columns[2]);
    stretch.firstPosition = interval.firstPosition;
    stretch.lastPosition = interval.lastPosition;
    return stretch;
}

MarkedStretch parseBedLine(const Columns& columns,
                           const MarksSettings& settings) {
    if (columns.size() < 3 || columns.size() > 12)
        throw BadMarksLine{"a BED line has 3 to 12 columns; this one has " +
                           numberWord(columns.size())};
    MarkedStretch stretch = bedStretch(columns);
    stretch.strands = columns.size() >= 6 ? strandOf(columns[5]) : MarkStrands::Both;

    std::optional<RowPlace> place = settings.place;
    std::optional<char> symbol = settings.symbol;
    if (columns.size() >= 4) {
        std::string_view name = columns[3];
        std::size_t colon = name.find(':');
        if (colon != std::string_view::npos) {
            if (std::optional<RowPlace> named = rowPlaceNamed(name.substr(0, colon))) {
                place = named;
                std::string_view code = name.substr(colon + 1);
                if (code.size() != 1 || !isSymbolCode(code[0]))
                    throw BadMarksLine{"unknown symbol " + quotedText(code) + " in the name " +
                                       quotedText(name) + ": use one of " + symbolCodeList()};
                symbol = code[0];
            }
        }
    }
    if (!place || !symbol)
        throw BadMarksLine{std::string("no ") + (!place ? "place" : "symbol") +
                           " for this interval: write place:symbol (such as major:C) in the "
                           "name column, or give --place and --symbol"};
    stretch.place = *place;
    stretch.symbol = *symbol;
    return stretch;
}

double percentOf(std::string_view text) {
    double value = 0;
    auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value,
                                          std::chars_format::fixed);
    if (failure != std::errc() || end != text.data() + text.size() || text.empty() ||
        text[0] == '-' || !std::isfinite(value))
        throw BadMarksLine{"the percent modified " + quotedText(text) + " is not a number"};
    if (value > 100)
        throw BadMarksLine{"the percent modified " + std::string(text) + " is above 100"};
    return value;
}

MarkedStretch parseBedMethylLine(const Columns& columns,
                                 const MarksSettings& settings) {
    if (columns.size() < 11)
        throw BadMarksLine{"a bedMethyl line has at least 11 columns; this one has " +
                           numberWord(columns.size())};
    MarkedStretch stretch = bedStretch(columns);
    if (columns[3].empty())
        throw BadMarksLine{"the modification code (column 4) is empty"};
    stretch.strands = strandOf(columns[5]);
    long coverage = wholeNumber(columns[9], "valid coverage");
    double percent = percentOf(columns[10]);
    stretch.place = settings.place.value_or(RowPlace::MajorGroove);
    if (columns[3] != settings.code)
        stretch.outcome = MarkedStretch::Outcome::OtherCode;
    else if (coverage < settings.minCoverage || percent < settings.low)
        stretch.outcome = MarkedStretch::Outcome::BelowThresholds;
    else
        stretch.symbol = percent >= settings.high ? static_cast<char>(SymbolCode::ClosedCircle)
                                                  : static_cast<char>(SymbolCode::OpenCircle);
    return stretch;
}

}  // namespace

std::string_view marksFormName(MarksForm form) {
    switch (form) {
    case MarksForm::Table: return "marks table";
    case MarksForm::Bed: return "BED";
    case MarksForm::BedMethyl: return "bedMethyl";
    }
    return "";
}

bool isMarksCommentLine(std::string_view line) {
    std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return true;
    line.remove_prefix(first);
    // "track" and "browser" as words: a sequence may be named trackA.
    auto startsWithWord = [line](std::string_view word) {
        return line.starts_with(word) &&
               (line.size() == word.size() || line[word.size()] == ' ' || line[word.size()] == '\t');
    };
    return line[0] == '#' || startsWithWord("track") || startsWithWord("browser");
}

MarksForm recognizeMarksForm(std::string_view line) {
    line = withoutCarriageReturn(line);
    checkText(line);
    Columns columns = splitColumns(line);
    if (columns.size() >= 2 && isStrandWord(columns[1]))
        return MarksForm::Table;
    if (columns.size() >= 3 && isDigits(columns[1]))
        return columns.size() == 11 || columns.size() > 12 ? MarksForm::BedMethyl : MarksForm::Bed;
    throw BadMarksLine{
        "not a line of a marks table (position strand place symbol), a BED or a bedMethyl "
        "file: its second column is neither a strand nor a start"};
}

MarkedStretch parseMarksLine(MarksForm form, std::string_view line, const MarksSettings& settings) {
    line = withoutCarriageReturn(line);
    checkText(line);
    Columns columns = splitColumns(line);
    switch (form) {
    case MarksForm::Table: return parseTableLine(columns);
    case MarksForm::Bed: return parseBedLine(columns, settings);
    case MarksForm::BedMethyl: return parseBedMethylLine(columns, settings);
    }
    return {};
}

}  // namespace duplora
