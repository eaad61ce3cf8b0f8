#include "structures/AtomPlaces.h"

namespace duplora {
namespace {

struct AtomPlace {
    // The bases the row holds for: "AG" for the purines, "CT" for the pyrimidines, one letter
    // for one base, "*" for all four.
    std::string_view bases;
    std::string_view atom;
    DnaAtomPlace place;
};

using enum DnaAtomPlace;

// Each base atom by the edge of the base it stands on in a Watson-Crick pair: the major
// groove takes the Hoogsteen edge (purine N7, C8, C5 and the 6-substituents; pyrimidine C4,
// C5, C6 and the 4-substituents, thymine's methyl), the minor groove the sugar edge (purine
// N3, C2, C4, N9 and guanine's N2; pyrimidine C2, O2, N1). Purine N1 and pyrimidine N3 face
// the partner base. The manual page prints this table.
constexpr AtomPlace kAtomPlaces[] = {
    {"AG", "N7", MajorGroove},   {"A", "N6", MajorGroove},    {"G", "O6", MajorGroove},
    {"AG", "C8", MajorGroove},   {"AG", "C5", MajorGroove},   {"AG", "C6", MajorGroove},
    {"C", "N4", MajorGroove},    {"T", "O4", MajorGroove},    {"T", "C7", MajorGroove},
    {"CT", "C4", MajorGroove},   {"CT", "C5", MajorGroove},   {"CT", "C6", MajorGroove},
    {"AG", "N3", MinorGroove},   {"AG", "C2", MinorGroove},   {"G", "N2", MinorGroove},
    {"AG", "C4", MinorGroove},   {"AG", "N9", MinorGroove},   {"CT", "O2", MinorGroove},
    {"CT", "C2", MinorGroove},   {"CT", "N1", MinorGroove},   {"AG", "N1", PairingEdge},
    {"CT", "N3", PairingEdge},   {"*", "P", Phosphate},       {"*", "OP1", Phosphate},
    {"*", "OP2", Phosphate},     {"*", "O5'", Phosphate},     {"*", "O3'", Phosphate},
    {"*", "C1'", Sugar},         {"*", "C2'", Sugar},         {"*", "C3'", Sugar},
    {"*", "C4'", Sugar},         {"*", "C5'", Sugar},         {"*", "O4'", Sugar},
};

}  // namespace

std::optional<DnaAtomPlace> dnaAtomPlace(char base, std::string_view atom) {
    for (const AtomPlace& row : kAtomPlaces)
        if (row.atom == atom && (row.bases == "*" || row.bases.find(base) != std::string_view::npos))
            return row.place;
    return std::nullopt;
}

std::string_view dnaAtomPlaceName(DnaAtomPlace place) {
    switch (place) {
    case MajorGroove:
        return "major";
    case MinorGroove:
        return "minor";
    case PairingEdge:
        return "pairing-edge";
    case Phosphate:
        return "phosphate";
    case Sugar:
        return "sugar";
    }
    return "";
}

bool isBasePlace(DnaAtomPlace place) {
    return place == MajorGroove || place == MinorGroove || place == PairingEdge;
}

}  // namespace duplora
