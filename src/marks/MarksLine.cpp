#include "marks/MarksLine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/MessageText.h"
#include "core/Text.h"

namespace duplora {
namespace {

constexpr char kTab = '\t';

// A byte no text line holds: a control byte other than the tab, or DEL.
constexpr bool isControlByte(unsigned char byte) {
    return byte < 32 || byte == 127;
}

BadMarksLine notText(std::string_view line, std::size_t index) {
    char text[64];
    std::snprintf(text, sizeof text, "byte 0x%02X at byte %zu of the line is not text",
                  static_cast<unsigned char>(line[index]), index + 1);
    return BadMarksLine{std::string(text) + ": is it a binary file?"};
}

// The columns of a line as offsets into it, held without taking memory per line: a file
// has millions of lines. Only the first kKeptColumns are kept (no form reads further); the
// count goes on beyond them. The offsets are left unset until a column is added.
class Columns {
public:
    static constexpr std::size_t kKeptColumns = 24;
    explicit Columns(std::string_view line) : line_(line) {}
    void add(std::size_t begin, std::size_t end) {
        // Columns beyond the kept ones all go to the spare slot: no test on the way.
        const std::size_t slot = std::min(count_, kKeptColumns);
        begins_[slot] = static_cast<std::uint32_t>(begin);
        ends_[slot] = static_cast<std::uint32_t>(end);
        ++count_;
    }
    void clear() { count_ = 0; }
    void pop_back() { --count_; }
    std::string_view back() const { return (*this)[std::min(count_, kKeptColumns) - 1]; }
    std::size_t size() const { return count_; }
    std::string_view operator[](std::size_t index) const {
        return std::string_view(line_.data() + begins_[index], ends_[index] - begins_[index]);
    }
    std::string_view line() const { return line_; }

private:
    std::string_view line_;
    std::array<std::uint32_t, kKeptColumns + 1> begins_;
    std::array<std::uint32_t, kKeptColumns + 1> ends_;
    std::size_t count_ = 0;
};

// The longest line whose columns the offsets can hold.
constexpr std::size_t kLongestLine = UINT32_MAX;

// Adds the tab-separated columns of the line, found in the same pass that checks that
// every byte is text: tabs and control bytes are the same kind of byte to look for. Sixteen
// bytes are looked at in one step where the processor can; a line's last bytes in one more
// step that starts early enough to end at the line's end.
void addTabColumns(Columns& columns) {
    const std::string_view line = columns.line();
    std::size_t begin = 0;
    auto special = [&](std::size_t index) {
        if (line[index] != kTab)
            throw notText(line, index);
        columns.add(begin, index);
        begin = index + 1;
    };
    std::size_t index = 0;
#if defined(__SSE2__)
    const __m128i highestControl = _mm_set1_epi8(31);
    const __m128i deleteByte = _mm_set1_epi8(127);
    auto controlBytes = [&](std::size_t from) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + from));
        const __m128i control =
            _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(bytes, highestControl), bytes),
                         _mm_cmpeq_epi8(bytes, deleteByte));
        return static_cast<unsigned>(_mm_movemask_epi8(control));
    };
    for (; index + 16 <= line.size(); index += 16)
        for (unsigned found = controlBytes(index); found != 0; found &= found - 1)
            special(index + static_cast<std::size_t>(std::countr_zero(found)));
    if (index < line.size() && line.size() >= 16) {
        const std::size_t from = line.size() - 16;
        // Only the bytes from index on: the others were looked at in the last step.
        for (unsigned found = controlBytes(from) & (0xFFFFu << (index - from)); found != 0;
             found &= found - 1)
            special(from + static_cast<std::size_t>(std::countr_zero(found)));
        index = line.size();
    }
#endif
    for (; index < line.size(); ++index)
        if (isControlByte(static_cast<unsigned char>(line[index])))
            special(index);
    columns.add(begin, line.size());
}

// Adds the space-separated words of line[from, to) as columns.
void addSpaceColumns(Columns& columns, std::size_t from, std::size_t to) {
    const std::string_view line = columns.line();
    while (from < to) {
        if (line[from] == ' ') {
            ++from;
            continue;
        }
        std::size_t end = from;
        while (end < to && line[end] != ' ')
            ++end;
        columns.add(from, end);
        from = end;
    }
}

// The columns of a line: split at tabs, or at runs of spaces in a line without a tab (a
// table typed by hand). Older modkit writes the columns from the tenth on with spaces
// between them, so there spaces split as well.
void splitColumns(Columns& columns) {
    const std::string_view line = columns.line();
    if (line.size() > kLongestLine)
        throw BadMarksLine{"the line is longer than " + std::to_string(kLongestLine) + " bytes"};
    addTabColumns(columns);
    if (columns.size() == 1) {
        columns.clear();
        addSpaceColumns(columns, 0, line.size());
        return;
    }
    if (columns.size() == 10) {
        std::string_view tail = columns.back();
        if (tail.find(' ') != std::string_view::npos) {
            columns.pop_back();
            const auto from = static_cast<std::size_t>(tail.data() - line.data());
            addSpaceColumns(columns, from, from + tail.size());
        }
    }
}

std::string numberWord(std::size_t count) {
    return std::to_string(count);
}

bool isDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (char character : text)
        if (character < '0' || character > '9')
            return false;
    return true;
}

// The most digits a whole number or a percent has on the quick road: below 2^53, so that
// every value is exact in a double and sums of positions cannot overflow.
constexpr std::size_t kMostDigits = 15;

// A whole number of at most 15 digits (positions beyond any genome are refused, so that
// sums of them cannot overflow), its digits read in one loop.
long wholeNumber(std::string_view text, std::string_view what) {
    if (!text.empty() && text.size() <= kMostDigits) {
        long value = 0;
        bool digits = true;
        for (char character : text) {
            const auto digit = static_cast<unsigned>(character - '0');
            // Another byte would make a value of more than 15 digits, past a long.
            if (digit > 9) {
                digits = false;
                break;
            }
            value = value * 10 + static_cast<long>(digit);
        }
        if (digits)
            return value;
    }
    if (!isDigits(text))
        throw BadMarksLine{"the " + std::string(what) + " " + quotedText(text) +
                           " is not a whole number"};
    throw BadMarksLine{"the " + std::string(what) + " " + quotedText(text) + " is too large"};
}

// Digits with at most one point, 15 digits at most, such as modkit's 45.00: the digits as a
// whole number divided by a power of ten, both exact in a double, which rounds the quotient
// once, as reading the text as a decimal does. Empty for any other text.
std::optional<double> plainDecimal(std::string_view text) {
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::uint64_t digits = 0;
    std::size_t count = 0;
    std::size_t point = text.size();
    for (std::size_t index = 0; index < text.size(); ++index) {
        const auto digit = static_cast<unsigned>(text[index] - '0');
        if (digit <= 9) {
            digits = digits * 10 + digit;
            ++count;
        } else if (text[index] == '.' && point == text.size()) {
            point = index;
        } else {
            return std::nullopt;
        }
    }
    if (count == 0 || count > kMostDigits)
        return std::nullopt;
    const std::size_t decimals = point == text.size() ? 0 : text.size() - point - 1;
    return static_cast<double>(digits) / kPowersOfTen[decimals];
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
    throw BadMarksLine{"unknown place " + quotedText(text) +
                       ": use beside, backbone, major or minor"};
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

// A signed change of reactivity, such as -0.42 or +1.5; none for a value not measured
// (NA, NaN, or "."), as reactivity tables write it.
std::optional<double> changeOf(std::string_view text) {
    const std::string upper = upperCase(text);
    if (upper == "NA" || upper == "NAN" || upper == ".")
        return std::nullopt;
    std::string_view digits = text;
    if (digits.starts_with('+'))
        digits.remove_prefix(1);
    double value = 0;
    auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || digits.starts_with('+') || failure != std::errc() ||
        end != digits.data() + digits.size() || !std::isfinite(value))
        throw BadMarksLine{"the change " + quotedText(text) +
                           " is not a number (such as -0.5 or +1.2; NA where not measured)"};
    return value;
}

// What a line says of its place, symbol and change; the settings fill in the rest.
struct LineMarks {
    std::optional<RowPlace> place;
    std::optional<char> symbol;
    bool hasChange = false;
    std::optional<double> change;
};

// The place and symbol of a line from what it names, the reagent, --protected, --enhanced,
// --place and --symbol, in that order.
void settleMarks(MarkedStretch& stretch, const LineMarks& line, const MarksSettings& settings,
                 std::string_view howToName) {
    const bool asked = settings.protectedMarks || settings.enhancedMarks;
    std::optional<char> symbol = line.symbol;
    if (asked && line.hasChange) {
        const double change = line.change.value_or(0);
        if (change == 0 || (change < 0 && !settings.protectedMarks) ||
            (change > 0 && !settings.enhancedMarks))
            stretch.outcome = MarkedStretch::Outcome::Unchanged;
        if (!symbol)
            symbol =
                static_cast<char>(change < 0 ? SymbolCode::ClosedCircle : SymbolCode::OpenCircle);
    } else if (asked && !symbol) {
        if (settings.protectedMarks && settings.enhancedMarks)
            throw BadMarksLine{"no change to tell protection from enhancement: give the change "
                               "(such as -0.5) in the last column, or only one of --protected "
                               "and --enhanced"};
        symbol = static_cast<char>(settings.protectedMarks ? SymbolCode::ClosedCircle
                                                           : SymbolCode::OpenCircle);
    }
    if (!symbol)
        symbol = settings.symbol;
    if (line.place)
        stretch.place = *line.place;
    else if (settings.reagent)
        stretch.reagent = settings.reagent;
    else if (settings.place)
        stretch.place = *settings.place;
    const bool placed = line.place || settings.reagent || settings.place;
    if (!placed || !symbol)
        throw BadMarksLine{std::string("no ") + (!placed ? "place" : "symbol") + " for this " +
                           std::string(howToName)};
    stretch.symbol = *symbol;
}

// The place and symbol columns of a marks table; "." leaves either to the settings.
std::optional<RowPlace> tablePlaceOf(std::string_view text) {
    if (text == ".")
        return std::nullopt;
    return placeOf(text);
}

std::optional<char> tableSymbolOf(std::string_view text) {
    if (text == ".")
        return std::nullopt;
    return symbolOf(text);
}

// position strand [place symbol] [change]: the place and symbol may be left to the
// settings, by leaving the columns out or writing ".".
MarkedStretch parseTableLine(const Columns& columns, const MarksSettings& settings) {
    if (columns.size() < 2 || columns.size() > 5)
        throw BadMarksLine{"a marks table line has 2 to 5 columns (position, strand, and place "
                           "and symbol, or a change, or all three); this one has " +
                           numberWord(columns.size())};
    MarkedStretch stretch;
    stretch.firstPosition = wholeNumber(columns[0], "position");
    if (stretch.firstPosition == 0)
        throw BadMarksLine{"the position 0 is before the first base, 1"};
    stretch.lastPosition = stretch.firstPosition;
    stretch.strands = strandOf(columns[1]);
    LineMarks line;
    if (columns.size() == 3 && rowPlaceNamed(columns[2]))
        throw BadMarksLine{"column 3 is a place, " + quotedText(columns[2]) +
                           ", without its symbol in column 4"};
    if (columns.size() >= 4) {
        line.place = tablePlaceOf(columns[2]);
        line.symbol = tableSymbolOf(columns[3]);
    }
    if (columns.size() == 3 || columns.size() == 5) {
        line.hasChange = true;
        line.change = changeOf(columns[columns.size() - 1]);
    }
    settleMarks(stretch, line, settings,
                "position: write place and symbol in columns 3 and 4, or give --reagent or "
                "--place, and --symbol, --protected or --enhanced");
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

MarkedStretch parseBedLine(const Columns& columns, const MarksSettings& settings) {
    if (columns.size() < 3 || columns.size() > 12)
        throw BadMarksLine{"a BED line has 3 to 12 columns; this one has " +
                           numberWord(columns.size())};
    MarkedStretch stretch = bedStretch(columns);
    stretch.strands = columns.size() >= 6 ? strandOf(columns[5]) : MarkStrands::Both;

    LineMarks line;
    if (columns.size() >= 4) {
        std::string_view name = columns[3];
        std::size_t colon = name.find(':');
        if (colon != std::string_view::npos) {
            if (std::optional<RowPlace> named = rowPlaceNamed(name.substr(0, colon))) {
                line.place = named;
                std::string_view code = name.substr(colon + 1);
                if (code.size() != 1 || !isSymbolCode(code[0]))
                    throw BadMarksLine{"unknown symbol " + quotedText(code) + " in the name " +
                                       quotedText(name) + ": use one of " + symbolCodeList()};
                line.symbol = code[0];
            }
        }
    }
    // A BED's score is a change only when both kinds are asked for: the 0 to 1000 of other
    // files is a shade, not a sign.
    if (settings.protectedMarks && settings.enhancedMarks && columns.size() >= 5) {
        line.hasChange = true;
        line.change = changeOf(columns[4]);
    }
    settleMarks(stretch, line, settings,
                "interval: write place:symbol (such as major:C) in the name column, or give "
                "--place or --reagent, and --symbol, --protected or --enhanced");
    return stretch;
}

double percentOf(std::string_view text) {
    std::optional<double> plain = plainDecimal(text);
    double value = plain.value_or(0);
    if (!plain) {
        auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value,
                                              std::chars_format::fixed);
        if (failure != std::errc() || end != text.data() + text.size() || text.empty() ||
            text[0] == '-' || !std::isfinite(value))
            throw BadMarksLine{"the percent modified " + quotedText(text) + " is not a number"};
    }
    if (value > 100)
        throw BadMarksLine{"the percent modified " + std::string(text) + " is above 100"};
    return value;
}

MarkedStretch parseBedMethylLine(const Columns& columns, const MarksSettings& settings) {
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
    case MarksForm::Table:
        return "marks table";
    case MarksForm::Bed:
        return "BED";
    case MarksForm::BedMethyl:
        return "bedMethyl";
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
        return line.starts_with(word) && (line.size() == word.size() || line[word.size()] == ' ' ||
                                          line[word.size()] == '\t');
    };
    return line[0] == '#' || startsWithWord("track") || startsWithWord("browser");
}

std::vector<std::string_view> marksLineColumns(std::string_view line) {
    Columns columns(withoutCarriageReturn(line));
    splitColumns(columns);
    std::vector<std::string_view> kept;
    for (std::size_t index = 0; index < std::min(columns.size(), Columns::kKeptColumns); ++index)
        kept.push_back(columns[index]);
    return kept;
}

MarksForm recognizeMarksForm(std::string_view line) {
    line = withoutCarriageReturn(line);
    Columns columns(line);
    splitColumns(columns);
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
    Columns columns(line);
    splitColumns(columns);
    switch (form) {
    case MarksForm::Table:
        return parseTableLine(columns, settings);
    case MarksForm::Bed:
        return parseBedLine(columns, settings);
    case MarksForm::BedMethyl:
        return parseBedMethylLine(columns, settings);
    }
    return {};
}

}  // namespace duplora
