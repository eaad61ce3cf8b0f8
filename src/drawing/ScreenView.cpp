/*
 * Draws the helix view into a Picture and shows it on the console until a key comes. runScreenView
 * owns the picture and hands it to drawScreenView, which clears it, draws the helix lines, prints
 * the comment line and both strands, and then puts the modification symbols on top. Lines and
 * symbols go in twice, as pixels and as marks for a terminal that draws the view in cells. Symbols
 * come after the helix because a closed circle is filled around a backbone line that is already
 * there.
 */
#include "drawing/ScreenView.h"

#include <cstdint>
#include <string_view>
#include <utility>

#include "console/Console.h"
#include "console/TextCursor.h"
#include "core/ViewInfo.h"
#include "drawing/HelixGeometry.h"
#include "drawing/Picture.h"
#include "drawing/RoundHalfEven.h"

namespace duplora {
namespace {

constexpr std::uint8_t kInk = Picture::kWhite;
constexpr float kCircleRadius = 4.0f;

// The glyph that stands for each symbol where the terminal draws the view in cells.
struct SymbolGlyph {
    char code;
    CellSymbol symbol;
};
// drawSymbol looks codes up here only for the cell mark; the pixels come from its switch. A new
// symbol needs an entry in both, or it shows in one form only.
constexpr SymbolGlyph kSymbolGlyphs[] = {
    {static_cast<char>(SymbolCode::ClosedCircle), CellSymbol::ClosedCircle},
    {static_cast<char>(SymbolCode::OpenCircle), CellSymbol::OpenCircle},
    {static_cast<char>(SymbolCode::ClosedSquare), CellSymbol::ClosedSquare},
    {static_cast<char>(SymbolCode::OpenSquare), CellSymbol::OpenSquare},
    {static_cast<char>(SymbolCode::OpenTriangle), CellSymbol::Triangle},
    {static_cast<char>(SymbolCode::Caret), CellSymbol::Caret},
};

float offset(float coordinate, double by) {
    return static_cast<float>(static_cast<double>(coordinate) + by);
}

// Printing on the graphics screen follows the console's rules, those of TextCursor.
class PictureText {
public:
    explicit PictureText(Picture& picture) : picture_(picture) {}

    void locate(int row, int column) { cursor_ = TextCursor{row, column, false}; }

    // The break before the text is decided once, from its whole length; after that put gives the
    // cell of each character in turn. The cursor gets the scroll callback, so the picture's rows
    // move when the cursor calls for it.
    void print(std::string_view text, LineEnd lineEnd) {
        auto scroll = [this] { picture_.scrollTextRows(); };
        if (cursor_.wrapsBefore(text.size()))
            cursor_.lineBreak(scroll);
        for (char character : text) {
            const CellPos cell = cursor_.put(scroll);
            // The cast keeps codes from 128 up positive where char is signed.
            picture_.drawCharacter(cell.row, cell.column, static_cast<unsigned char>(character),
                                   kInk);
        }
        if (lineEnd == LineEnd::Yes)
            cursor_.lineBreak(scroll);
    }

private:
    Picture& picture_;
    TextCursor cursor_;
};

void drawHelix(Picture& picture) {
    const HelixLayout& helix = kScreenHelix;
    for (float y : {helix.topLineY, helix.bottomLineY}) {
        picture.drawLine(kHelixLineStartX, y, kHelixLineEndX, y, kInk);
        picture.markBackbone(kHelixLineStartX, y, kHelixLineEndX, y, kHelixLine);
    }
    for (int i = 0; i < kBackbonePairs; ++i) {
        for (const auto& [line, backbone] :
             {std::pair{forwardBackboneLine(helix, i), kForwardBackbone},
              std::pair{reverseBackboneLine(helix, i), kReverseBackbone}}) {
            picture.drawLine(line.x1, line.y1, line.x2, line.y2, kInk);
            picture.markBackbone(line.x1, line.y1, line.x2, line.y2, backbone);
        }
    }
}

}  // namespace

// Cell marks and strokes start from the rounded pixel, while circles and boxes pass the unrounded
// position on to Picture.
void drawSymbol(Picture& picture, char code, float x, float y) {
    const int px = roundHalfEven(x);
    const int py = roundHalfEven(y);
    // A stroke between two pixels given as offsets from the symbol's pixel.
    auto stroke = [&](int dx1, int dy1, int dx2, int dy2) {
        picture.drawLine(static_cast<float>(px + dx1), static_cast<float>(py + dy1),
                         static_cast<float>(px + dx2), static_cast<float>(py + dy2), kInk);
    };
    for (const SymbolGlyph& glyph : kSymbolGlyphs)
        if (glyph.code == code)
            picture.markSymbol(px, py, glyph.symbol);
    switch (code) {
    case static_cast<char>(SymbolCode::ClosedCircle):
        // The outline has to be drawn before the fills, which stop at its ink. A backbone line has
        // the same ink and cuts the circle in two, so one fill would leave the other half empty.
        picture.drawEllipse(x, y, kCircleRadius, kInk);
        // On a backbone line the first point lies above the line and the second below it.
        picture.floodFill(offset(x, 2), offset(y, -1), kInk, kInk);
        picture.floodFill(offset(x, -2), offset(y, 1), kInk, kInk);
        return;
    case static_cast<char>(SymbolCode::OpenCircle):
        picture.drawEllipse(x, y, kCircleRadius, kInk);
        return;
    case static_cast<char>(SymbolCode::ClosedSquare):
        picture.fillBox(offset(x, -3), offset(y, -3), offset(x, 3), offset(y, 3), kInk);
        return;
    case static_cast<char>(SymbolCode::OpenSquare):
        picture.drawBox(offset(x, -3), offset(y, -3), offset(x, 3), offset(y, 3), kInk);
        return;
    case static_cast<char>(SymbolCode::OpenTriangle):
        // With the symbol's pixel at (100, 50), the base runs from (98, 52) to (105, 52) and the
        // slopes meet at (101, 48), the left one ending at (97, 52). The caret is the same two
        // slopes without the base.
        stroke(-2, 2, 5, 2);
        stroke(5, 2, 1, -2);
        stroke(1, -2, -3, 2);
        return;
    case static_cast<char>(SymbolCode::Caret):
        stroke(5, 2, 1, -2);
        stroke(1, -2, -3, 2);
        return;
    default:
        return;
    }
}

void drawScreenView(Picture& picture, ViewInfo& view) {
    picture.clear();
    drawHelix(picture);

    PictureText text(picture);
    text.locate(2, 1);
    if (view.commentLine.empty())
        view.commentLine = kColumnRuler;
    text.print(view.commentLine, LineEnd::Yes);
    text.locate(4, 1);
    text.print(view.forwardStrand, LineEnd::Yes);
    text.locate(5, 1);
    text.print(view.reverseStrand, LineEnd::Yes);
    text.locate(24, 1);
    picture.keepDrawingForCells();

    for (int row = 1; row <= kModificationRowCount; ++row) {
        const ModificationRow& symbols = view.modificationRow(row);
        for (std::size_t index = 0; index < symbols.size(); ++index) {
            if (symbols[index] == ' ')
                continue;
            // Index 0 is column 1. This x and the zero y are only starting values, which
            // placeSymbol turns into the symbol's position for its row.
            float x = baseColumnX(static_cast<int>(index) + 1);
            float y = 0.0f;
            placeSymbol(view, static_cast<std::int16_t>(row), x, y, kHelixPeriod);
            drawSymbol(picture, symbols[index], x, y);
        }
    }
}

// The picture is local, so it lasts through the wait for the key and is gone once the text screen
// is back.
void runScreenView(Console& console, ViewInfo& view) {
    Picture picture;
    drawScreenView(picture, view);
    console.showPicture(picture.image());
    console.waitKey();
    console.showText();
}

}  // namespace duplora
