#include "marks/Reagents.h"

#include <string>

#include "core/Text.h"

namespace duplora {
namespace {

constexpr std::optional<RowPlace> kNone = std::nullopt;
constexpr std::optional<RowPlace> kMajor = RowPlace::MajorGroove;
constexpr std::optional<RowPlace> kMinor = RowPlace::MinorGroove;
constexpr std::optional<RowPlace> kBackbone = RowPlace::Backbone;

// Each row: the reagent, then A, C, G, T.
constexpr Reagent kReagents[] = {
    // Dimethyl sulfate methylates guanine at N7, which faces the major groove, and adenine
    // at N3, which faces the minor groove.
    {"dms", {kMinor, kNone, kMajor, kNone}, {"N3", "", "N7", ""}},
    // Permanganate oxidises the C5=C6 double bond of thymine, whose C5 methyl lies in the
    // major groove; in a duplex it reaches it only where the helix is opened or distorted.
    {"kmno4", {kNone, kNone, kNone, kMajor}, {"", "", "", "C5=C6"}},
    // Diethyl pyrocarbonate carbethoxylates N7 of both purines, in the major groove.
    {"depc", {kMajor, kNone, kMajor, kNone}, {"N7", "", "N7", ""}},
    // Hydroxyl radicals take a hydrogen from the deoxyribose and break the backbone at any
    // base.
    {"hydroxyl",
     {kBackbone, kBackbone, kBackbone, kBackbone},
     {"C5'/C4' H", "C5'/C4' H", "C5'/C4' H", "C5'/C4' H"}},
    // Ethylnitrosourea ethylates the phosphate oxygens of the backbone at any base.
    {"enu",
     {kBackbone, kBackbone, kBackbone, kBackbone},
     {"phosphate O", "phosphate O", "phosphate O", "phosphate O"}},
    // Bisulfite adds to C6 of cytosine and deaminates it at N4, on the major-groove edge.
    {"bisulfite", {kNone, kMajor, kNone, kNone}, {"", "C6", "", ""}},
};

}  // namespace

std::span<const Reagent> reagentTable() {
    return kReagents;
}

const Reagent* reagentNamed(std::string_view name) {
    const std::string wanted = upperCase(name);
    for (const Reagent& reagent : kReagents)
        if (upperCase(reagent.name) == wanted)
            return &reagent;
    return nullptr;
}

std::optional<RowPlace> reagentPlace(const Reagent& reagent, char base) {
    switch (base) {
    case 'A':
    case 'a':
        return reagent.places[0];
    case 'C':
    case 'c':
        return reagent.places[1];
    case 'G':
    case 'g':
        return reagent.places[2];
    case 'T':
    case 't':
    case 'U':
    case 'u':
        return reagent.places[3];
    default:
        return std::nullopt;
    }
}

std::string_view reagentAtom(const Reagent& reagent, char base) {
    constexpr std::string_view kBases = "ACGT";
    char upper = base >= 'a' && base <= 'z' ? static_cast<char>(base - 'a' + 'A') : base;
    if (upper == 'U')
        upper = 'T';
    const std::size_t index = kBases.find(upper);
    return index == std::string_view::npos || !reagentPlace(reagent, base) ? std::string_view()
                                                                           : reagent.atoms[index];
}

}  // namespace duplora
