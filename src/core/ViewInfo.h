#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/Symbols.h"

namespace duplora {

// One row of modification symbols: column i (1 to 80) belongs to base i of the window and a
// space means no symbol there. Empty until an editor or a view file fills it.
using ModificationRow = std::string;

// The number of modification rows; rows are numbered 1 to 8, 1 to 4 for the forward strand
// and 5 to 8 for the reverse strand.
constexpr int kModificationRowCount = 8;

enum class Strand { Forward, Reverse };

// The meaning of a row number 1 to 8.
struct RowRole {
    Strand strand;
    RowPlace place;
};

// The role of row 1 to 8; the row number must be in range.
RowRole rowRole(int row);

// The row number (1 to 8) of a strand's place.
int rowNumber(Strand strand, RowPlace place);

// The one record of the current view, alive for the whole run and changed in place.
struct ViewInfo {
    std::string forwardStrand;
    std::string reverseStrand;
    std::string commentLine;
    std::string sourceFileName;
    // Whether sourceFileName names the view file the view was loaded from, rather than a
    // sequence: a save then goes back to it by default.
    bool sourceIsViewFile = false;
    // For a window of a named record (FASTA, GenBank, EMBL): the record's name and the
    // reference position of the window's first base, which the default names of its files
    // carry, so that two windows of one file are not saved over each other. Empty for a GCG
    // window and a loaded view.
    std::string windowRecord;
    std::int64_t windowFirstPosition = 0;
    std::array<ModificationRow, kModificationRowCount> modificationRowsByIndex{};
    // 1 while a plot is written: the helix geometry then works in plotter coordinates.
    std::int16_t plotterCoordinates = 0;
    // The view file's bytes of the view as the start left it or the last save wrote it;
    // nothing before the start has a view. A view whose bytes differ holds unsaved changes.
    std::optional<std::string> savedBytes;

    // Row 1 to 8.
    ModificationRow& modificationRow(int row);
    const ModificationRow& modificationRow(int row) const;
};

// The complementary strand, written in the same direction, character i pairing with base i:
// the IUPAC complement of each upper-case nucleotide letter (complementBase), a space for any
// other character, trailing spaces removed.
std::string complementStrand(const std::string& forward);

}  // namespace duplora
