/*
 * Turns a finished FigureLayout into the text of one SVG document. figureSvg opens the root
 * element and calls the group writers in painting order, since SVG paints later elements over
 * earlier ones: the ground first, the halos just before the marks. All append to one XmlWriter,
 * which keeps a stack of open elements, so a writer closes what it opens before it returns. Labels
 * and ties find their marks by index in layout.symbols, while legend texts meet their symbols or
 * arrows by order alone, so the order within the layout's vectors matters.
 */
#include "figure/FigureSvg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "core/Symbols.h"
#include "core/ViewInfo.h"
#include "figure/XmlWriter.h"

namespace duplora {
namespace {

// The buffer holds exactly a '#', six digits and the closing null, which is enough while a channel
// stays within 0 to 255: red 255, green 128, blue 0 gives "#FF8000".
std::string hexOf(InkColour colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.red, colour.green, colour.blue);
    return text;
}

// For the root's width and height, which set the printed size; the other lengths go out without a
// unit and are read in the view box's millimetres.
std::string mm(double value) {
    return xmlNumber(value) + "mm";
}

// A value may hold several classes split by spaces, so a style sheet can pick out "strand" for
// both strands or "forward" for one. The switch has no default, which lets a compiler that warns
// about switches point at a role added without a case.
const char* classOf(FigureTextRole role) {
    switch (role) {
    case FigureTextRole::Title:
        return "title";
    case FigureTextRole::Comment:
        return "comment";
    case FigureTextRole::ForwardStrand:
        return "strand forward";
    case FigureTextRole::ReverseStrand:
        return "strand reverse";
    case FigureTextRole::ForwardFivePrime:
        return "strand-end forward five-prime";
    case FigureTextRole::ForwardThreePrime:
        return "strand-end forward three-prime";
    case FigureTextRole::ReverseThreePrime:
        return "strand-end reverse three-prime";
    case FigureTextRole::ReverseFivePrime:
        return "strand-end reverse five-prime";
    case FigureTextRole::BaseNumber:
        return "base-number";
    case FigureTextRole::LegendText:
        return "legend-text";
    case FigureTextRole::ForwardBackboneName:
        return "name backbone forward";
    case FigureTextRole::ReverseBackboneName:
        return "name backbone reverse";
    case FigureTextRole::MajorGrooveName:
        return "name groove major";
    case FigureTextRole::MinorGrooveName:
        return "name groove minor";
    case FigureTextRole::MarkLabel:
        return "mark-label";
    case FigureTextRole::SiteName:
        return "site-name";
    case FigureTextRole::StrandKey:
        return "strand-key";
    case FigureTextRole::RowNumber:
        return "row-number";
    case FigureTextRole::FeatureName:
        return "feature-name";
    case FigureTextRole::PageNumber:
        return "page-number";
    }
    // Reached by a value outside the cases above; the text is then written with an empty class.
    return "";
}

const char* anchorOf(TextAnchor anchor) {
    switch (anchor) {
    case TextAnchor::Start:
        return "start";
    case TextAnchor::Middle:
        return "middle";
    case TextAnchor::End:
        return "end";
    }
    return "start";
}

// Sets no stroke of its own: colour and width are inherited from the group the caller has open, so
// a line written outside such a group would not show.
void writeLine(XmlWriter& xml, const FigureLine& line, std::string_view name = {}) {
    std::vector<XmlAttribute> attributes;
    if (!name.empty())
        attributes.emplace_back("class", std::string(name));
    attributes.emplace_back("x1", xmlNumber(line.from.x));
    attributes.emplace_back("y1", xmlNumber(line.from.y));
    attributes.emplace_back("x2", xmlNumber(line.to.x));
    attributes.emplace_back("y2", xmlNumber(line.to.y));
    xml.empty("line", attributes);
}

// What a script reading the figure back needs to know of a mark: its base's number, its
// strand, its place and its code.
void addMarkData(std::vector<XmlAttribute>& attributes, const FigureSymbol& symbol) {
    attributes.emplace_back("data-position", std::to_string(symbol.position));
    attributes.emplace_back("data-strand", symbol.strand == Strand::Forward ? "forward" : "reverse");
    // The place is worked out from the row, so the symbol needs a row that rowRole knows;
    // writeSymbol checks for a row of at least 1 before it calls this.
    attributes.emplace_back("data-place", std::string(rowPlaceName(rowRole(symbol.row).place)));
    attributes.emplace_back("data-symbol", std::string(1, symbol.shape.code));
    // Left out when there is no source, so a reader of the figure must accept a mark without this
    // attribute.
    if (!symbol.source.empty())
        attributes.emplace_back("data-source", symbol.source);
}

// Given the layout, a text that belongs to a mark also carries that mark's data; the legends pass
// none, so their texts stay plain.
void writeText(XmlWriter& xml, const FigureText& text, const FigureLayout* layout = nullptr) {
    std::vector<XmlAttribute> attributes{
        {"class", classOf(text.role)},
        {"x", xmlNumber(text.at.x)},
        {"y", xmlNumber(text.at.y)},
        {"font-size", xmlNumber(text.fontSizeMm)},
    };
    // A fill on the element wins over the one inherited from the group, so a text with a colour of
    // its own departs from the ink and the others follow it.
    if (text.colour)
        attributes.emplace_back("fill", hexOf(*text.colour));
    // A negative index means that the text belongs to no mark; any other must be a valid index
    // into layout.symbols.
    if (layout && text.mark >= 0)
        addMarkData(attributes, layout->symbols[static_cast<std::size_t>(text.mark)]);
    // "start" is what SVG assumes when the attribute is missing, so it is not written.
    if (text.anchor != TextAnchor::Start)
        attributes.emplace_back("text-anchor", anchorOf(text.anchor));
    // Pins the columns under a fallback font of other widths, where the viewer honours it.
    if (text.role == FigureTextRole::Comment || text.role == FigureTextRole::ForwardStrand ||
        text.role == FigureTextRole::ReverseStrand) {
        // The full width of the line in millimetres: a length of 80 at an advance of 1.5 gives
        // 120. With "spacing" a viewer changes the gaps between the characters and leaves their
        // shapes alone.
        attributes.emplace_back("textLength", xmlNumber(text.length * text.advanceMm));
        attributes.emplace_back("lengthAdjust", "spacing");
    }
    xml.textElement("text", attributes, text.text);
}

// The symbol's outline, drawn in the colour of its group; a mark of the view says which.
void writeSymbol(XmlWriter& xml, const FigureSymbol& symbol) {
    const SymbolShape& shape = symbol.shape;
    std::vector<XmlAttribute> attributes;
    const char* element = "path";
    switch (shape.kind) {
    case SymbolShapeKind::Circle:
    case SymbolShapeKind::FilledCircle:
        element = "circle";
        // The radius is held in plotter units and must be converted, while the centre is already
        // in the page's millimetres.
        attributes = {{"cx", xmlNumber(symbol.at.x)},
                      {"cy", xmlNumber(symbol.at.y)},
                      {"r", xmlNumber(shape.plotterRadius * kPlotterUnitMm)}};
        break;
    case SymbolShapeKind::FilledRectangle: {
        const std::vector<PagePoint> corners = symbolOutline(shape, symbol.at);
        const PagePoint& a = corners[0];
        const PagePoint& b = corners[1];
        element = "rect";
        // The first two outline points are taken as opposite corners in either order, but a rect
        // needs its top left corner and sizes that are not negative. Corners (5, 8) and (3, 2)
        // give x 3, y 2, width 2 and height 6.
        attributes = {{"x", xmlNumber(std::min(a.x, b.x))},
                      {"y", xmlNumber(std::min(a.y, b.y))},
                      {"width", xmlNumber(std::abs(b.x - a.x))},
                      {"height", xmlNumber(std::abs(b.y - a.y))}};
        break;
    }
    case SymbolShapeKind::Path: {
        // Moves to the first point and draws lines to the rest: (1, 2) and (3, 4) become "M1 2 L3
        // 4". No closing command is added, so an outline is closed only if its last point returns
        // to its first.
        std::string path;
        for (const PagePoint& point : symbolOutline(shape, symbol.at))
            path += (path.empty() ? "M" : " L") + xmlNumber(point.x) + " " + xmlNumber(point.y);
        attributes = {{"d", path}};
        break;
    }
    }
    // Must come after the switch, whose cases assign the whole attribute list and would discard
    // anything added earlier. A symbol with no row has no place to look up and gets no data.
    if (symbol.row >= 1)
        addMarkData(attributes, symbol);
    xml.empty(element, attributes);
}

// Decides the fill in kindGroup: these two kinds are filled with their colour, the others are
// drawn as bare outlines.
bool filled(const SymbolShape& shape) {
    return shape.kind == SymbolShapeKind::FilledCircle ||
           shape.kind == SymbolShapeKind::FilledRectangle;
}

// Takes colour and filling from the one symbol passed in, so the symbols put in the group must
// agree on both. The code must be one symbolKindOf knows, because its result is used without a
// test. An extra class goes in front, as "key" does in the legend.
std::vector<XmlAttribute> kindGroup(char code, const FigureSymbol& first,
                                    std::string extraClass = {}) {
    const std::string colour = hexOf(first.colour);
    std::string name(symbolKindOf(code)->svgClass);
    if (!extraClass.empty())
        name = extraClass + " " + name;
    return {{"class", name}, {"fill", filled(first.shape) ? colour : "none"}, {"stroke", colour}};
}

// The ground under the marks that stand on lines, and the ring of each reverse strand's mark,
// centred on its mark; only the marks themselves carry what they mark.
void writeHalosAndRings(XmlWriter& xml, const FigureLayout& layout) {
    // Looks through the marks first so that no empty group is written. The return below also ends
    // the function before the rings, so a figure without a halo gets no rings either.
    bool any = false;
    for (const FigureSymbol& symbol : layout.symbols)
        any = any || hasHalo(symbol);
    if (!any)
        return;
    xml.open("g", {{"class", "halos"}, {"fill", hexOf(layout.ground)}, {"stroke", "none"}});
    for (const FigureSymbol& symbol : layout.symbols) {
        if (!hasHalo(symbol))
            continue;
        // A stroke lies half inside and half outside its radius, so the ground is widened by half
        // the ring's width to reach the ring's outer edge. With a halo of 1.2 and a ring 0.2 wide,
        // the ring covers 1.1 to 1.3 and the ground disc gets radius 1.3.
        const double radius =
            symbol.haloRadiusMm + (symbol.ring ? layout.ringWidthMm / 2.0 : 0.0);
        std::vector<XmlAttribute> attributes{{"cx", xmlNumber(symbol.at.x)},
                                             {"cy", xmlNumber(symbol.at.y)},
                                             {"r", xmlNumber(radius)}};
        xml.empty("circle", attributes);
    }
    xml.close();
    // The rings go in a second pass over the marks, after all the halos, so that the halo of a
    // close neighbour cannot paint over a ring.
    bool ringed = false;
    for (const FigureSymbol& symbol : layout.symbols)
        ringed = ringed || symbol.ring.has_value();
    if (!ringed)
        return;
    xml.open("g", {{"class", "rings reverse"},
                   {"fill", "none"},
                   {"stroke-width", xmlNumber(layout.ringWidthMm)}});
    // The width is shared by the group, but the stroke is set on each circle because rings may
    // differ in colour.
    for (const FigureSymbol& symbol : layout.symbols) {
        if (!symbol.ring)
            continue;
        std::vector<XmlAttribute> attributes{{"stroke", hexOf(*symbol.ring)},
                                             {"cx", xmlNumber(symbol.at.x)},
                                             {"cy", xmlNumber(symbol.at.y)},
                                             {"r", xmlNumber(symbol.haloRadiusMm)}};
        xml.empty("circle", attributes);
    }
    xml.close();
}

void writeRows(XmlWriter& xml, const FigureLayout& layout) {
    writeHalosAndRings(xml, layout);
    xml.open("g", {{"class", "symbols"},
                   {"stroke-width", xmlNumber(layout.penWidthMm)},
                   {"stroke-linecap", "round"},
                   {"stroke-linejoin", "round"}});
    // Rows 1 to 4 belong to the forward strand and 5 to 8 to the reverse. A symbol with a row
    // outside this range is not drawn by this loop.
    for (int row = 1; row <= 8; ++row) {
        std::vector<const FigureSymbol*> inRow;
        for (const FigureSymbol& symbol : layout.symbols)
            if (symbol.row == row)
                inRow.push_back(&symbol);
        if (inRow.empty())
            continue;
        xml.open("g", {{"class", "row row-" + std::to_string(row) +
                                     (row <= 4 ? " forward " : " reverse ") +
                                     std::string(rowPlaceName(rowRole(row).place))}});
        // One group per kind: a row's symbols of one code share their colour.
        for (const SymbolKind& kind : kSymbolKinds) {
            // The order of kSymbolKinds, not that of layout.symbols, decides which kind is painted
            // first within a row; symbols of one kind keep the layout's order.
            const char code = static_cast<char>(kind.code);
            std::vector<const FigureSymbol*> ofKind;
            for (const FigureSymbol* symbol : inRow)
                if (symbol->shape.code == code)
                    ofKind.push_back(symbol);
            if (ofKind.empty())
                continue;
            // ofKind is not empty here, so its first symbol can stand for the colour and filling
            // of the whole group.
            xml.open("g", kindGroup(code, *ofKind.front()));
            for (const FigureSymbol* symbol : ofKind)
                writeSymbol(xml, *symbol);
            xml.close();
        }
        xml.close();
    }
    xml.close();
}

// Writes the texts whose role is among those given, in the layout's order whatever the order of
// the roles. The group is opened at the first match, so a figure without such texts gets no empty
// group, and it is closed only if it was opened.
void writeTexts(XmlWriter& xml, const FigureLayout& layout, std::string_view group,
                std::initializer_list<FigureTextRole> roles) {
    bool opened = false;
    for (const FigureText& text : layout.texts) {
        bool wanted = false;
        for (FigureTextRole role : roles)
            wanted = wanted || text.role == role;
        if (!wanted)
            continue;
        if (!opened) {
            xml.open("g", {{"class", std::string(group)},
                           {"font-family", kFigureFontFallbacks},
                           {"fill", hexOf(layout.ink)}});
            opened = true;
        }
        writeText(xml, text, &layout);
    }
    if (opened)
        xml.close();
}

// The ties of the marks to their bases, each saying which mark it ties.
void writeTies(XmlWriter& xml, const FigureLayout& layout) {
    if (layout.ties.empty())
        return;
    xml.open("g", {{"class", "ties"},
                   {"stroke-width", xmlNumber(layout.tieWidthMm)},
                   {"stroke-linecap", "round"}});
    for (const FigureTie& tie : layout.ties) {
        // The tie's index is used unchecked, so it must point into layout.symbols. The symbol
        // supplies the strand and the mark's data, the tie its own colour and line.
        const FigureSymbol& symbol = layout.symbols[static_cast<std::size_t>(tie.mark)];
        std::vector<XmlAttribute> attributes{{"class", symbol.strand == Strand::Forward
                                                           ? "tie forward"
                                                           : "tie reverse"},
                                             {"stroke", hexOf(tie.colour)},
                                             {"x1", xmlNumber(tie.line.from.x)},
                                             {"y1", xmlNumber(tie.line.from.y)},
                                             {"x2", xmlNumber(tie.line.to.x)},
                                             {"y2", xmlNumber(tie.line.to.y)}};
        // Dash and gap are equally long: a dashMm of 0.5 gives "0.5 0.5".
        if (tie.dashed)
            attributes.emplace_back("stroke-dasharray",
                                    xmlNumber(layout.dashMm) + " " + xmlNumber(layout.dashMm));
        addMarkData(attributes, symbol);
        xml.empty("line", attributes);
    }
    xml.close();
}

// The ticks decide for the whole group: without them the base numbers are not written either.
void writeNumbering(XmlWriter& xml, const FigureLayout& layout) {
    if (layout.ticks.empty())
        return;
    xml.open("g", {{"class", "numbering"}});
    xml.open("g", {{"class", "ticks"},
                   {"stroke", hexOf(layout.ink)},
                   {"stroke-width", xmlNumber(layout.penWidthMm)}});
    for (const FigureLine& tick : layout.ticks)
        writeLine(xml, tick);
    xml.close();
    writeTexts(xml, layout, "base-numbers", {FigureTextRole::BaseNumber});
    xml.close();
}

// Pairs the first legend text with the first legend symbol, the second with the second and so on,
// so both vectors must be in the same order.
void writeLegend(XmlWriter& xml, const FigureLayout& layout) {
    if (layout.legendSymbols.empty())
        return;
    xml.open("g", {{"class", "legend"},
                   {"stroke-width", xmlNumber(layout.penWidthMm)},
                   {"stroke-linecap", "round"},
                   {"stroke-linejoin", "round"}});
    std::size_t entry = 0;
    for (const FigureText& text : layout.texts) {
        // Once the symbols are used up, the remaining legend texts are passed over and left to
        // writeFeatureLegend. With 3 symbols and 5 legend texts, the first 3 are written here.
        if (text.role != FigureTextRole::LegendText || entry >= layout.legendSymbols.size())
            continue;
        const FigureSymbol& symbol = layout.legendSymbols[entry++];
        std::string entryClass = "entry " + std::string(symbolKindOf(symbol.shape.code)->svgClass);
        if (symbol.place)
            entryClass += " " + std::string(rowPlaceName(*symbol.place));
        xml.open("g", {{"class", entryClass}});
        xml.open("g", kindGroup(symbol.shape.code, symbol, "key"));
        writeSymbol(xml, symbol);
        xml.close();
        // The text has a group of its own beside the key's, since inside the key's group it would
        // inherit the symbol's stroke and perhaps a fill of "none".
        xml.open("g", {{"font-family", kFigureFontFallbacks}, {"fill", hexOf(layout.ink)}});
        writeText(xml, text);
        xml.close();
        xml.close();
    }
    xml.close();
}

// The form a polygon's points take, which SVG closes by itself: (1, 2) and (3, 4) become "1,2
// 3,4".
std::string pointsOf(const std::vector<PagePoint>& outline) {
    std::string points;
    for (const PagePoint& point : outline)
        points += (points.empty() ? "" : " ") + xmlNumber(point.x) + "," + xmlNumber(point.y);
    return points;
}

// Any character other than '+' and '-' counts as unstranded; writeFeatures still writes the
// character itself in data-strand.
const char* strandClass(char strand) {
    return strand == '+' ? "forward" : strand == '-' ? "reverse" : "unstranded";
}

// Each piece of a feature's arrow, saying which feature it draws; the names follow.
void writeFeatures(XmlWriter& xml, const FigureLayout& layout) {
    if (layout.arrows.empty())
        return;
    xml.open("g", {{"class", "features"}});
    // For data-continued both sides are tested first, because an arrow continued at both ends
    // would otherwise be reported as "left".
    for (const FigureArrow& arrow : layout.arrows)
        xml.empty("polygon",
                  {{"class", std::string("feature ") + strandClass(arrow.strand)},
                   {"points", pointsOf(arrow.outline)},
                   {"fill", hexOf(arrow.colour)},
                   {"data-first", std::to_string(arrow.first)},
                   {"data-last", std::to_string(arrow.last)},
                   {"data-strand", std::string(1, arrow.strand)},
                   {"data-kind", arrow.kind},
                   {"data-name", arrow.name},
                   {"data-continued", arrow.continuedLeft && arrow.continuedRight ? "both"
                                      : arrow.continuedLeft                       ? "left"
                                      : arrow.continuedRight                      ? "right"
                                                                                  : "none"}});
    xml.close();
}

// The kinds of feature, each a small arrow in its colour and its name, after the symbols'
// entries.
void writeFeatureLegend(XmlWriter& xml, const FigureLayout& layout) {
    if (layout.legendArrows.empty())
        return;
    xml.open("g", {{"class", "legend features"}});
    std::size_t entry = 0;
    // The number of legend texts that writeLegend has used and that must be skipped here. With 3
    // symbols, 5 legend texts and 2 arrows, texts 1 to 3 are passed over and texts 4 and 5 get the
    // first and second arrow.
    std::size_t symbolTexts = layout.legendSymbols.size();
    for (const FigureText& text : layout.texts) {
        if (text.role != FigureTextRole::LegendText)
            continue;
        if (symbolTexts > 0) {
            --symbolTexts;
            continue;
        }
        if (entry >= layout.legendArrows.size())
            break;
        const FigureArrow& arrow = layout.legendArrows[entry++];
        xml.open("g", {{"class", "entry feature-kind"}, {"data-kind", arrow.kind}});
        xml.empty("polygon", {{"points", pointsOf(arrow.outline)}, {"fill", hexOf(arrow.colour)}});
        xml.open("g", {{"font-family", kFigureFontFallbacks}, {"fill", hexOf(layout.ink)}});
        writeText(xml, text);
        xml.close();
        xml.close();
    }
    xml.close();
}

}  // namespace

std::string figureSvg(const FigureLayout& layout) {
    XmlWriter xml;
    // Starting the view box at the origin lets the shapes keep their page coordinates. The scale
    // touches just the outer size: a layout 180 wide at scale 0.5 is "90mm" wide with a view box
    // of 180, so everything in it shrinks by half, strokes and type included.
    const std::string viewBox = xmlNumber(layout.origin.x) + " " + xmlNumber(layout.origin.y) +
                                " " + xmlNumber(layout.widthMm) + " " + xmlNumber(layout.heightMm);
    xml.open("svg", {{"xmlns", "http://www.w3.org/2000/svg"},
                     {"version", "1.1"},
                     {"xml:space", "preserve"},
                     {"width", mm(layout.widthMm * layout.scale)},
                     {"height", mm(layout.heightMm * layout.scale)},
                     {"viewBox", viewBox}});
    // Stands in when the layout has no title text; if there are several, the last one is used.
    std::string title = "DUPLORA figure";
    for (const FigureText& text : layout.texts)
        if (text.role == FigureTextRole::Title)
            title = text.text;
    xml.textElement("title", {}, title);
    xml.open("defs");
    // One clip path holds a rectangle for every band, and their union is what stays visible, so
    // both backbone groups can refer to the same id.
    xml.open("clipPath", {{"id", "helix-band"}});
    for (const FigureLayout::Band& band : layout.bands) {
        // The band is widened above and below by the reverse backbone's width, so that its stroke
        // is not cut off at the helix lines. With lines at 50 and 62 and a width of 0.8, the
        // rectangle starts at 49.2 and is 13.6 high.
        const double top = band.topLine.from.y - layout.reverseBackboneWidthMm;
        xml.empty("rect", {{"x", xmlNumber(band.leftMm)},
                           {"y", xmlNumber(top)},
                           {"width", xmlNumber(band.rightMm - band.leftMm)},
                           {"height", xmlNumber(band.bottomLine.from.y +
                                                layout.reverseBackboneWidthMm - top)}});
    }
    xml.close();
    xml.close();
    // Comes before everything visible, or it would cover it, and fills the view box exactly.
    xml.empty("rect", {{"class", "ground"},
                       {"x", xmlNumber(layout.origin.x)},
                       {"y", xmlNumber(layout.origin.y)},
                       {"width", xmlNumber(layout.widthMm)},
                       {"height", xmlNumber(layout.heightMm)},
                       {"fill", hexOf(layout.ground)}});

    writeTexts(xml, layout, "title", {FigureTextRole::Title});
    writeNumbering(xml, layout);
    writeTexts(xml, layout, "labels",
               {FigureTextRole::Comment, FigureTextRole::ForwardStrand,
                FigureTextRole::ReverseStrand, FigureTextRole::ForwardFivePrime,
                FigureTextRole::ForwardThreePrime, FigureTextRole::ReverseThreePrime,
                FigureTextRole::ReverseFivePrime});
    writeTexts(xml, layout, "names",
               {FigureTextRole::ForwardBackboneName, FigureTextRole::ReverseBackboneName,
                FigureTextRole::MajorGrooveName, FigureTextRole::MinorGrooveName});
    // The ties precede the marks, so that halos and marks paint over the ends that run beneath
    // them.
    writeTies(xml, layout);
    if (!layout.siteRuns.empty()) {
        xml.open("g", {{"class", "site-runs"},
                       {"stroke", hexOf(layout.ink)},
                       {"stroke-width", xmlNumber(layout.penWidthMm)}});
        for (const FigureLine& run : layout.siteRuns)
            writeLine(xml, run);
        xml.close();
    }
    writeTexts(xml, layout, "sites", {FigureTextRole::SiteName});

    // Sets the ink and the pen for the helix; the forward backbone inherits both, while the
    // reverse one replaces them with its own colour and width.
    xml.open("g", {{"class", "helix"},
                   {"fill", "none"},
                   {"stroke", hexOf(layout.ink)},
                   {"stroke-width", xmlNumber(layout.penWidthMm)}});
    xml.open("g", {{"class", "helix-lines"}});
    for (const FigureLayout::Band& band : layout.bands) {
        writeLine(xml, band.topLine, "top");
        writeLine(xml, band.bottomLine, "bottom");
    }
    xml.close();
    xml.open("g", {{"class", "backbone forward"}, {"clip-path", "url(#helix-band)"}});
    for (const FigureLine& line : layout.forwardBackbones)
        writeLine(xml, line);
    xml.close();
    xml.open("g", {{"class", "backbone reverse"},
                   {"clip-path", "url(#helix-band)"},
                   {"stroke", hexOf(layout.reverseBackboneInk)},
                   {"stroke-width", xmlNumber(layout.reverseBackboneWidthMm)}});
    for (const FigureLine& line : layout.reverseBackbones)
        writeLine(xml, line);
    xml.close();
    xml.close();

    // Has to follow the helix and the ties: the halos are filled with the ground's colour and
    // blank out the lines already painted under the marks.
    writeRows(xml, layout);
    writeTexts(xml, layout, "mark-labels", {FigureTextRole::MarkLabel});
    writeTexts(xml, layout, "strand-key", {FigureTextRole::StrandKey});
    writeFeatures(xml, layout);
    writeTexts(xml, layout, "feature-names", {FigureTextRole::FeatureName});
    writeTexts(xml, layout, "row-numbers", {FigureTextRole::RowNumber});
    writeTexts(xml, layout, "page-numbers", {FigureTextRole::PageNumber});
    writeLegend(xml, layout);
    writeFeatureLegend(xml, layout);
    // Closes the root element, which must happen before the text is taken.
    xml.close();
    return xml.text();
}

}  // namespace duplora
