#pragma once
#include <string_view>

namespace duplora {

class Console;
class Picture;
struct ViewInfo;

// The comment line the view shows, and stores, when the comment line is empty: a "1" in
// column 1 and each multiple of ten ending in its own column.
inline constexpr std::string_view kColumnRuler =
    "1       10        20        30        40        50        60        70        80";

// Draws the symbol of a modification row character centred on (x, y) as placeSymbol gives
// it; a character that is not one of C c S s t ^ draws nothing.
void drawSymbol(Picture& picture, char code, float x, float y);

// Draws the whole view into a cleared picture: the helix lines, the comment line on text
// row 2 (the ruler, stored into the view, when it is empty), the strands on rows 4 and 5 and
// every symbol of rows 1 to 8. Texts longer than a row go on at the next row as the console
// wraps them. view.plotterCoordinates must be clear.
void drawScreenView(Picture& picture, ViewInfo& view);

// The Options Menu's first action: shows the drawn view in place of the text screen until
// a key comes (a key typed earlier counts; an extended key is one key), then brings the text
// screen back. A terminal that cannot show pictures raises error 5.
void runScreenView(Console& console, ViewInfo& view);

}  // namespace duplora
