#pragma once
#include <string>
#include <string_view>

#include "layout/FigureLayout.h"

namespace duplora {

// Each parse raises UsageError for a value that makes no sense, naming the value.

// The first base's number may run up to this, so that the last base of a window of 80 has
// at most ten digits and the numbers of two ticks never meet.
inline constexpr long long kMostFirstBase = 9'999'999'920;

// --first-base N: a whole number from 1 to kMostFirstBase, digits only.
long long parseFirstBase(std::string_view text);

// --dpi N: a whole number from kLeastFigureDpi to kMostFigureDpi.
int parseDotsPerInch(std::string_view text);

// --legend 'C=text,c=text,...': appends the entries in their order. A comma inside a text is
// written "\,". Every code must be one of C c S s t ^, named once over all --legend options,
// with a text that is not empty; texts are UTF-8 without control characters.
void parseLegend(std::string_view text, FigureChoices& choices);

// --legend also takes 'major:c=text': the symbol in that place (beside, backbone, major,
// minor), drawn in its place's colour; a code and place named once over all --legend
// options, and a code without a place once.

// --tie leader|underline|label|none.
MarkTie parseTie(std::string_view text);

// --layout strands|plot.
FigureArrangement parseArrangement(std::string_view text);

// The widths a figure may be given, in millimetres.
inline constexpr double kLeastWidthMm = 20.0;
inline constexpr double kMostWidthMm = 2000.0;

// --width W: a number, with a fraction after "." if need be, and its unit: mm, cm, in or pt.
double parseWidth(std::string_view text);

// --colour 'C=#0072B2,major=#D55E00,...': a colour per symbol code or per place (beside,
// backbone, major, minor), as #RRGGBB, #RGB or an Okabe-Ito name (black, orange, sky-blue,
// bluish-green, yellow, blue, vermillion, reddish-purple). A later colour for the same code
// or place replaces an earlier one.
void parseColours(std::string_view text, FigureChoices& choices);

// Whether UTF-8 text is well formed and free of control characters (C0, DEL, C1), as every
// text that goes into a figure must be.
bool isFigureText(std::string_view text);

}  // namespace duplora
