#pragma once
#include <map>
#include <string>
#include <vector>

namespace duplora {

// One element of an SVG the program wrote: its name and attributes, the text it holds, and
// the classes of the groups it stands in, innermost last.
struct SvgElement {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string text;
    std::vector<std::string> groups;

    // The attribute as a number; throws, naming it, when the element has none.
    double number(const std::string& attribute) const;
    bool has(const std::string& attribute) const { return attributes.count(attribute) != 0; }
    // The attribute, empty when the element has none.
    std::string operator[](const std::string& attribute) const;
    bool within(const std::string& group) const;
};

// Every element of the SVG, in the file's order; a <text> with the text it holds.
std::vector<SvgElement> elementsOf(const std::string& svg);

// A box on the page.
struct SvgBox {
    double left;
    double top;
    double right;
    double bottom;
};

// A mark's box: a circle's square, a rectangle, a path's points.
SvgBox markBox(const SvgElement& mark);
// The box of a level <text>: DejaVu Sans Mono advances 1233/2048 of the size a character, and
// reaches 0.76 of it above the baseline and 0.24 below.
SvgBox textBox(const SvgElement& text);

}  // namespace duplora
