/*
 * Looks up row places and symbol codes in the constant tables of the header. Places are matched by
 * position, so kRowPlaceNames must keep RowPlace's order; every question about a symbol code goes
 * through symbolIndex.
 */
#include "core/Symbols.h"

#include "core/Text.h"

namespace duplora {

std::string_view rowPlaceName(RowPlace place) {
    return kRowPlaceNames[static_cast<std::size_t>(place)];
}

std::optional<RowPlace> rowPlaceNamed(std::string_view word) {
    const std::string upper = upperCase(word);
    for (std::size_t index = 0; index < kRowPlaceNames.size(); ++index)
        if (upper == upperCase(kRowPlaceNames[index]))
            return static_cast<RowPlace>(index);
    return std::nullopt;
}

std::optional<std::size_t> symbolIndex(char code) {
    // Case matters here, unlike in rowPlaceNamed: C is a closed circle and c an open one.
    for (std::size_t index = 0; index < kSymbolKinds.size(); ++index)
        if (static_cast<char>(kSymbolKinds[index].code) == code)
            return index;
    return std::nullopt;
}

const SymbolKind* symbolKindOf(char code) {
    const std::optional<std::size_t> index = symbolIndex(code);
    // Points into the constant table, so the caller neither owns it nor has to worry about its
    // lifetime.
    return index ? &kSymbolKinds[*index] : nullptr;
}

bool isSymbolCode(char character) {
    return symbolIndex(character).has_value();
}

std::string symbolCodeList() {
    std::string list;
    for (const SymbolKind& kind : kSymbolKinds) {
        if (!list.empty())
            list += ' ';
        list += static_cast<char>(kind.code);
    }
    return list;
}

}  // namespace duplora
