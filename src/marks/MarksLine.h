#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ViewInfo.h"

namespace duplora {

// The three kinds of marks file, told apart by the first line that holds data.
enum class MarksForm { Table, Bed, BedMethyl };

// "marks table", "BED", "bedMethyl": for messages and the summary.
std::string_view marksFormName(MarksForm form);

// The strands a line marks; "." in a strand column marks both.
enum class MarkStrands { Forward, Reverse, Both };

struct Reagent;

// How the marks files that follow them on the command line are read.
struct MarksSettings {
    // BED: the place of lines whose name is not place:symbol. bedMethyl: in place of the
    // major groove, where the methyl groups of 5mC and 6mA lie.
    std::optional<RowPlace> place;
    // BED: the symbol of lines whose name is not place:symbol.
    std::optional<char> symbol;
    // bedMethyl: the modification code (column 4) whose lines count; the others are passed by.
    std::string code = "m";
    // bedMethyl: percent modified (column 11) at or above high gives a closed circle, at or
    // above low an open one, below low nothing; so does a valid coverage (column 10) below
    // minCoverage.
    double high = 50;
    double low = 20;
    long minCoverage = 5;
    // Marks table and BED: the footprinting reagent whose mark on a base goes where the atom
    // it attacks lies (DMS: G major, A minor), for lines that name no place.
    const Reagent* reagent = nullptr;
    // Marks table and BED: a negative change (protection) is a closed circle, a positive one
    // (enhancement) an open circle, for lines that name no symbol; a change of the other
    // sign, none or 0 places nothing. The change is a marks table's last column or, with
    // both given, a BED's score; a file without one holds marks of the one kind asked for.
    bool protectedMarks = false;
    bool enhancedMarks = false;
};

// A line that cannot be read, and why, in words for the user.
struct BadMarksLine {
    std::string reason;
};

// What a line asks for: a symbol at a place on the bases firstPosition to lastPosition
// (reference positions from 1, both included; none when lastPosition < firstPosition).
struct MarkedStretch {
    // The first column of BED and bedMethyl; empty for a marks table, which has none.
    std::string_view sequenceName;
    long firstPosition = 0;
    long lastPosition = -1;
    MarkStrands strands = MarkStrands::Both;
    RowPlace place = RowPlace::BesideSequence;
    // When set, the place of each base comes from the reagent, by the base under the mark.
    const Reagent* reagent = nullptr;
    char symbol = ' ';
    // bedMethyl lines may place nothing: too little modified or covered, or another code;
    // nor may a change that --protected and --enhanced do not ask for.
    enum class Outcome { Mark, BelowThresholds, OtherCode, Unchanged } outcome = Outcome::Mark;
};

// The columns of a line of a marks file or any BED file, by the one rule the program splits
// them by: at tabs, or at runs of spaces in a line without a tab (a table typed by hand); a
// line of ten tab-separated columns has its tenth split at spaces too, as older modkit writes
// bedMethyl. A carriage return at the end is no part of the line, and only the first 24
// columns are given. BadMarksLine for a byte that is not text.
std::vector<std::string_view> marksLineColumns(std::string_view line);

// Whether a line holds no data: empty or blank, a "#" comment, a BED track or browser line.
bool isMarksCommentLine(std::string_view line);

// The form a data line has: a strand in the second column makes a marks table; a start
// there makes BED, or bedMethyl with 11 or more than 12 columns (BED has at most 12).
// BadMarksLine when it is none of them.
MarksForm recognizeMarksForm(std::string_view line);

// Reads a data line of the given form. BadMarksLine with the reason when a column is
// missing, a number or a word is wrong, or the line holds a control byte.
MarkedStretch parseMarksLine(MarksForm form, std::string_view line, const MarksSettings& settings);

}  // namespace duplora
