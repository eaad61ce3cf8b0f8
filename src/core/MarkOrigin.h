#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace duplora {

// One fact about what placed a mark, as a label and a value: "coverage" "16". Both are bytes
// as read; a writer escapes them for its own form.
struct MarkNote {
    std::string label;
    std::string value;
};

// What placed a mark: the kind of source ("bedMethyl", "BED", "marks table", "reads",
// "site", "reagent", "contact"...), the source itself (a file's name, a site request), where
// in it ("line 12"; empty where a source has no lines) and its own facts. Every source fills
// the same shape, so that a reader of marks tells any source's data without knowing it.
struct MarkOrigin {
    std::string kind;
    std::string source;
    std::string where;
    std::vector<MarkNote> notes;
    // The percent modified of a call, which a summary of many marks averages.
    std::optional<double> percent;
};

// A mark put in a cell (row 1 to 8, column 1 to 80) with the symbol its source asked for, and
// its origin as an index into MarkOrigins::origins. A cell two sources marked has two; the
// cell keeps the one symbol the precedence chose.
struct PlacedMark {
    int row = 0;
    int column = 0;
    char symbol = ' ';
    std::size_t origin = 0;
    // Facts of this mark alone, beside its origin's: the atom a reagent attacks on its base.
    std::vector<MarkNote> notes;
};

// The origins of a window's marks, each origin once however many marks it placed.
struct MarkOrigins {
    std::vector<MarkOrigin> origins;
    std::vector<PlacedMark> placed;
};

}  // namespace duplora
