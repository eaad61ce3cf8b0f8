#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace duplora {

// One line of a BED of windows: the window it asks for and the name of its files.
struct RegionWindow {
    // The line's number in the BED, and its text, for messages.
    long lineNumber = 0;
    std::string bedLine;
    // The record the line names, and the window's first base in it (from 1; below 1 when
    // a centred window would start before the record).
    std::string record;
    long firstPosition = 1;
    // The name of the window's files without extension: the BED name column when it makes a
    // safe file name, else the place stem.
    std::string fileStem;
    // RECORD_START, with the record's unsafe characters as "_": also the name of a window
    // whose BED name an earlier window has taken.
    std::string placeStem;
    // The BED name column as the window's figure shows it (the gene, the peak): empty when
    // the line has none, has ".", or has one that is not text a figure can hold.
    std::string name;
};

// Where a window lies for its BED interval: from the interval's start, or centred on it.
enum class WindowPlace { AtStart, Centred };

// The windows of a BED file (3 or more columns; comment, track and browser lines skipped),
// in the file's order. Raises ToolFailure naming the line that is not BED, Error for a file
// that cannot be read.
std::vector<RegionWindow> readRegionWindows(const std::string& name, WindowPlace place);

// RECORD_START: the name of the files of the window from reference position firstPosition
// of the record, the record's characters that are no letter, digit, ".", "-" or "+" as "_".
std::string placeFileStem(std::string_view record, long firstPosition);

// Whether a BED name may name files as it is: letters, digits, ".", "_", "-" and "+", at most
// 100 of them, beginning with a letter or a digit (so never "." or "..", a hidden file or an
// option).
bool isSafeFileStem(std::string_view name);

}  // namespace duplora
