/*
 * Turns the text of figure options into numbers, enum values and entries of FigureChoices, or
 * refuses it with a message that quotes the value. The list options, legend and colours, are cut
 * at commas first, then each part at its first "=", with spaces trimmed around key and value.
 * Parts are stored as they are read, so when one is refused those before it already stand in
 * choices. Numbers go through one digits-only reader, and each caller checks its own range
 * afterwards.
 */
#include "figure/FigureArguments.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "core/MessageText.h"
#include "figure/FigureCairo.h"
#include "tools/ToolCommand.h"

namespace duplora {
namespace {

// A value that makes no sense: the message is before, the value quoted and escaped, after.
[[noreturn]] void refuseValue(std::string_view before, std::string_view value,
                              const std::string& after) {
    throw UsageError{std::string(before) + quotedText(value) + after};
}

// Digits only: a sign, a space or an empty text gives nullopt. At most 18 digits are taken,
// leading zeros counted, so the value always fits a long long and from_chars cannot overflow; its
// result needs no check for that reason.
std::optional<long long> wholeNumber(std::string_view text) {
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    for (char character : text)
        if (character < '0' || character > '9')
            return std::nullopt;
    long long value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The parts of text between commas; "\," is a comma of a part and "\\" a backslash.
std::vector<std::string> commaParts(std::string_view text) {
    // Starting with one part means an empty text gives one empty part, and a comma at the end
    // gives an empty last part, which the callers refuse for want of "=". A backslash before any
    // other character, or at the end, stays as it is: "a\,b,c" gives "a,b" and "c".
    std::vector<std::string> parts(1);
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] == '\\' && index + 1 < text.size() &&
            (text[index + 1] == ',' || text[index + 1] == '\\'))
            parts.back() += text[++index];
        else if (text[index] == ',')
            parts.emplace_back();
        else
            parts.back() += text[index];
    }
    return parts;
}

// Strips spaces only, not tabs. The result points into the caller's characters, so it must not
// outlive them.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

int hexDigit(char character) {
    if (character >= '0' && character <= '9')
        return character - '0';
    if (character >= 'a' && character <= 'f')
        return character - 'a' + 10;
    if (character >= 'A' && character <= 'F')
        return character - 'A' + 10;
    return -1;
}

// Names are matched exactly, case included, before the hex forms are tried; hex digits may be of
// either case.
std::optional<InkColour> colourNamed(std::string_view text) {
    for (const NamedInk& named : kOkabeItoInks)
        if (text == named.name)
            return named.colour;
    if (text.empty() || text[0] != '#' || (text.size() != 4 && text.size() != 7))
        return std::nullopt;
    // The "#" is skipped, so digit n of the text lands in digits[n - 1]; either 3 or 6 entries are
    // filled, and only those are read below.
    int digits[6];
    for (std::size_t index = 1; index < text.size(); ++index)
        if ((digits[index - 1] = hexDigit(text[index])) < 0)
            return std::nullopt;
    // A single digit stands for itself doubled, d * 16 + d = d * 17, so F becomes 255 and "#07B"
    // gives 0, 119, 187.
    if (text.size() == 4)
        return InkColour{static_cast<std::uint8_t>(digits[0] * 17),
                         static_cast<std::uint8_t>(digits[1] * 17),
                         static_cast<std::uint8_t>(digits[2] * 17)};
    return InkColour{static_cast<std::uint8_t>(digits[0] * 16 + digits[1]),
                     static_cast<std::uint8_t>(digits[2] * 16 + digits[3]),
                     static_cast<std::uint8_t>(digits[4] * 16 + digits[5])};
}

}  // namespace

long long parseFirstBase(std::string_view text) {
    const std::optional<long long> number = wholeNumber(text);
    if (!number || *number < 1 || *number > kMostFirstBase)
        refuseValue("--first-base ", std::string(text),
                    " is not a base number: give a whole number from 1 to " +
                        std::to_string(kMostFirstBase));
    return *number;
}

int parseDotsPerInch(std::string_view text) {
    const std::optional<long long> number = wholeNumber(text);
    if (!number || *number < kLeastFigureDpi || *number > kMostFigureDpi)
        refuseValue("--dpi ", std::string(text),
                    " is not a resolution: give a whole number of dots per inch from " +
                        std::to_string(kLeastFigureDpi) + " to " + std::to_string(kMostFigureDpi));
    // The range check comes before the narrowing to int.
    return static_cast<int>(*number);
}

bool isFigureText(std::string_view text) {
    for (std::size_t index = 0; index < text.size();) {
        // The lead byte tells how many bytes follow. 0x80 to 0xC1 and 0xF5 upwards are refused
        // here: they are continuation bytes, leads of overlong forms, or leads past U+10FFFF.
        const auto lead = static_cast<unsigned char>(text[index]);
        const int following = lead < 0x80                   ? 0
                              : lead >= 0xC2 && lead < 0xE0 ? 1
                              : lead >= 0xE0 && lead < 0xF0 ? 2
                              : lead >= 0xF0 && lead < 0xF5 ? 3
                                                            : -1;
        if (following < 0)
            return false;
        // The mask keeps the lead's payload: 5, 4 or 3 bits for 1, 2 or 3 following bytes. E2 82
        // AC starts as 0x2, becomes 0x82, then 0x20AC.
        char32_t character = following == 0 ? lead : lead & (0x3F >> following);
        for (int count = 1; count <= following; ++count) {
            if (index + count >= text.size())
                return false;
            const auto byte = static_cast<unsigned char>(text[index + count]);
            if ((byte & 0xC0) != 0x80)
                return false;
            character = (character << 6) | (byte & 0x3F);
        }
        // The smallest character each length may carry, indexed by the count of following bytes.
        // E0 80 80 decodes to 0, below 0x800, and is refused as overlong; surrogates are refused
        // too.
        constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (character < kSmallest[following] || character > 0x10FFFF ||
            (character >= 0xD800 && character <= 0xDFFF))
            return false;
        if (character < 0x20 || (character >= 0x7F && character < 0xA0) || character == 0xFFFE ||
            character == 0xFFFF)
            return false;
        index += static_cast<std::size_t>(following) + 1;
    }
    return true;
}

void parseLegend(std::string_view text, FigureChoices& choices) {
    for (const std::string& part : commaParts(text)) {
        const std::size_t equals = part.find('=');
        std::string_view key = trimmed(std::string_view(part).substr(0, equals));
        std::optional<RowPlace> place;
        const std::size_t colon = key.find(':');
        // The colon is looked for in the key alone, so a meaning may hold colons, and further "="
        // signs as well.
        if (equals != std::string::npos && colon != std::string_view::npos) {
            place = rowPlaceNamed(trimmed(key.substr(0, colon)));
            if (!place)
                refuseValue("--legend ", part,
                            " does not name a place: write PLACE:CODE=TEXT with a place of beside, "
                            "backbone, major, "
                            "minor");
            key = trimmed(key.substr(colon + 1));
        }
        if (equals == std::string::npos || key.size() != 1 || !isSymbolCode(key[0]))
            refuseValue("--legend ", part,
                        std::string(" does not name a symbol: write ") +
                            (place ? "PLACE:CODE=TEXT" : "CODE=TEXT") + " with a code of " +
                            symbolCodeList());
        const std::string meaning(trimmed(std::string_view(part).substr(equals + 1)));
        if (meaning.empty())
            refuseValue("--legend ", part, " gives the symbol no text");
        if (!isFigureText(meaning))
            refuseValue("--legend ", part, " has a control character or a byte that is not UTF-8");
        // choices.legend also holds the entries of earlier calls, so repeats across options are
        // caught. An entry without a place equals only another without one: "c=x" and "major:c=y"
        // can stand together.
        for (const LegendEntry& entry : choices.legend)
            if (entry.code == key[0] && entry.place == place)
                refuseValue("--legend ", part,
                            place ? " names a symbol in a place a second time"
                                  : " names a symbol a second time");
        choices.legend.push_back({key[0], meaning, place});
    }
}

MarkTie parseTie(std::string_view text) {
    constexpr std::pair<std::string_view, MarkTie> kTies[] = {{"leader", MarkTie::Leader},
                                                              {"underline", MarkTie::Underline},
                                                              {"label", MarkTie::Label},
                                                              {"none", MarkTie::None}};
    for (const auto& [name, tie] : kTies)
        if (text == name)
            return tie;
    // refuseValue never returns, so no value is needed after it.
    refuseValue("--tie ", text, " is not a tie: give leader, underline, label or none");
}

FigureArrangement parseArrangement(std::string_view text) {
    if (text == "strands")
        return FigureArrangement::Strands;
    if (text == "plot")
        return FigureArrangement::Plot;
    refuseValue("--layout ", text, " is not a layout: give strands or plot");
}

namespace {

[[noreturn]] void refuseWidth(std::string_view text) {
    // The casts make the limits read "20" and "2000", where std::to_string of a double would add
    // six decimals.
    refuseValue("--width ", text,
                " is not a width: give a number and mm, cm, in or pt, from " +
                    std::to_string(static_cast<int>(kLeastWidthMm)) + " to " +
                    std::to_string(static_cast<int>(kMostWidthMm)) + " mm, such as 85mm or 180mm");
}

}  // namespace

double parseWidth(std::string_view text) {
    constexpr std::pair<std::string_view, double> kUnits[] = {
        {"mm", 1.0}, {"cm", 10.0}, {"in", 25.4}, {"pt", 25.4 / 72.0}};
    for (const auto& [unit, millimetres] : kUnits) {
        // A unit with nothing before it does not match, so "mm" alone falls through to the refusal
        // at the end.
        if (text.size() <= unit.size() || text.substr(text.size() - unit.size()) != unit)
            continue;
        const std::string_view number = text.substr(0, text.size() - unit.size());
        const std::size_t point = number.find('.');
        const std::string_view whole = number.substr(0, point);
        const std::string_view fraction =
            point == std::string_view::npos ? std::string_view() : number.substr(point + 1);
        // ".5" counts as 0.5, but "." and "85." are refused. A space before the unit is refused as
        // well, since wholeNumber takes digits only.
        const std::optional<long long> wholePart =
            whole.empty() && !fraction.empty() ? 0 : wholeNumber(whole);
        const std::optional<long long> fractionPart = fraction.empty() ? 0 : wholeNumber(fraction);
        if (!wholePart || !fractionPart || fraction.size() > 6 ||
            (point != std::string_view::npos && fraction.empty()))
            refuseWidth(text);
        // Dividing by ten to the count of fraction digits keeps leading zeros: "2.05cm" is (2 + 5
        // / 100) * 10 = 20.5 mm.
        const double value =
            (*wholePart + *fractionPart / std::pow(10.0, static_cast<double>(fraction.size()))) *
            millimetres;
        // The limits are checked after conversion, so they hold alike for every unit, both ends
        // included: "1.5in" is 38.1 mm and passes, "1cm" is 10 mm and does not.
        if (value < kLeastWidthMm || value > kMostWidthMm)
            refuseWidth(text);
        return value;
    }
    refuseWidth(text);
}

void parseColours(std::string_view text, FigureChoices& choices) {
    for (const std::string& part : commaParts(text)) {
        const std::size_t equals = part.find('=');
        const std::string_view key = trimmed(std::string_view(part).substr(0, equals));
        // symbolIndex is asked only for a key of one character; a longer or empty key can match
        // only as a place.
        const std::optional<std::size_t> code =
            key.size() == 1 ? symbolIndex(key[0]) : std::nullopt;
        const std::optional<RowPlace> place = rowPlaceNamed(key);
        if (equals == std::string::npos || (!code && !place))
            refuseValue("--colour ", part,
                        " does not name a symbol or a place: write KEY=COLOUR with a code of " +
                            symbolCodeList() + " or beside, backbone, major, minor");
        const std::optional<InkColour> colour =
            colourNamed(trimmed(std::string_view(part).substr(equals + 1)));
        if (!colour)
            refuseValue("--colour ", part,
                        " has no colour: give #RRGGBB, #RGB or an Okabe-Ito name such as blue");
        // A code wins over a place. Each array is indexed directly, by symbolIndex's result or by
        // the RowPlace value, so the order of RowPlace and the size of placeColours must agree.
        if (code)
            choices.codeColours[*code] = colour;
        else
            choices.placeColours[static_cast<std::size_t>(*place)] = colour;
    }
}

}  // namespace duplora
