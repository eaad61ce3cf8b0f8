#pragma once
#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "core/Symbols.h"

namespace duplora {

// A footprinting reagent: the atom it attacks on each base, and so the place of its mark.
struct Reagent {
    std::string_view name;
    // The place of a mark on a base A, C, G or T (in that order); none where the reagent
    // leaves the base alone.
    std::array<std::optional<RowPlace>, 4> places;
    // The atom or bond it attacks on each of those bases, where a mark is placed.
    std::array<std::string_view, 4> atoms;
};

// The atom the reagent attacks on a base (as for reagentPlace); empty where it attacks none.
std::string_view reagentAtom(const Reagent& reagent, char base);

// dms, kmno4, depc, hydroxyl, enu, bisulfite.
std::span<const Reagent> reagentTable();

// The reagent of a name in any case; nullptr for another name.
const Reagent* reagentNamed(std::string_view name);

// Where the reagent's mark on a base goes (the base as the strand under the mark reads it,
// either case); none for a base it does not attack or a letter that is no single base.
std::optional<RowPlace> reagentPlace(const Reagent& reagent, char base);

}  // namespace duplora
