#pragma once
#include <optional>
#include <string_view>

namespace duplora {

// Where an atom of a DNA residue lies, for a protein atom that touches it: an edge of the
// base (the one facing the major groove, the minor groove, or the partner base), or the
// backbone (phosphate or sugar).
enum class DnaAtomPlace { MajorGroove, MinorGroove, PairingEdge, Phosphate, Sugar };

// The place of an atom of a base (A, C, G or T) by its name in the current PDB naming;
// nothing for an atom the table does not hold (OP3, a modification's atoms).
std::optional<DnaAtomPlace> dnaAtomPlace(char base, std::string_view atom);

// "major", "minor", "pairing-edge", "phosphate", "sugar", as the contacts table writes them.
std::string_view dnaAtomPlaceName(DnaAtomPlace place);

// Whether the place is on the base rather than the backbone.
bool isBasePlace(DnaAtomPlace place);

}  // namespace duplora
