#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace duplora {

// Where the symbols of a row stand: a strand's four rows follow this order.
enum class RowPlace { BesideSequence, Backbone, MajorGroove, MinorGroove };

inline constexpr int kRowPlaceCount = 4;

// The places by name, in RowPlace's order, as the command lines, marks files and figures of
// the tools write them.
inline constexpr std::array<std::string_view, kRowPlaceCount> kRowPlaceNames = {
    "beside", "backbone", "major", "minor"};

// "beside", "backbone", "major" or "minor".
std::string_view rowPlaceName(RowPlace place);

// The place a word names: beside, backbone, major, minor, in any case.
std::optional<RowPlace> rowPlaceNamed(std::string_view word);

// The characters that draw a symbol; every other character of a row draws nothing.
enum class SymbolCode : char {
    ClosedCircle = 'C',
    OpenCircle = 'c',
    ClosedSquare = 'S',
    OpenSquare = 's',
    OpenTriangle = 't',
    Caret = '^',
};

// What a symbol code stands for: its name in words and the class of its group in a figure's
// SVG, which may hold more than one class.
struct SymbolKind {
    SymbolCode code;
    std::string_view name;
    std::string_view svgClass;
};

// The six symbols in the order of the symbol editor's legend, which the figures' legends,
// colours and groups follow. The caret's class keeps its old spelling "carat" as a second
// class, so that style sheets written for it still match.
inline constexpr std::array<SymbolKind, 6> kSymbolKinds = {{
    {SymbolCode::ClosedCircle, "closed circle", "closed-circle"},
    {SymbolCode::OpenCircle, "open circle", "open-circle"},
    {SymbolCode::ClosedSquare, "closed square", "closed-square"},
    {SymbolCode::OpenSquare, "open square", "open-square"},
    {SymbolCode::OpenTriangle, "open triangle", "open-triangle"},
    {SymbolCode::Caret, "caret", "caret carat"},
}};

// The place of a code in kSymbolKinds; nothing for a character that draws no symbol.
std::optional<std::size_t> symbolIndex(char code);

// The kind a character draws, if it draws one.
const SymbolKind* symbolKindOf(char code);

// Whether the character draws a symbol.
bool isSymbolCode(char character);

// The codes in their order with a space between, "C c S s t ^", as messages list them.
std::string symbolCodeList();

}  // namespace duplora
