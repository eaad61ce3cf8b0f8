/*
 * Takes the tags out of an SVG text with regular expressions, so that a test can check what was
 * drawn and where. elementsOf lists the elements in document order with the classes of the groups
 * around them, and markBox and textBox turn one element into its extents, with y growing
 * downwards.
 */
#include "support/SvgElements.h"

#include <algorithm>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace duplora {

// A missing attribute throws, so it cannot pass for 0; operator[] gives an empty text instead.
double SvgElement::number(const std::string& attribute) const {
    const auto found = attributes.find(attribute);
    if (found == attributes.end())
        throw std::runtime_error("no " + attribute + " on <" + name + ">");
    return std::stod(found->second);
}

std::string SvgElement::operator[](const std::string& attribute) const {
    const auto found = attributes.find(attribute);
    return found == attributes.end() ? std::string() : found->second;
}

bool SvgElement::within(const std::string& group) const {
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

std::vector<SvgElement> elementsOf(const std::string& svg) {
    std::vector<SvgElement> elements;
    std::vector<std::string> groups;
    // Text is caught only when </text> follows it directly.
    const std::regex tag("<(/?)([a-zA-Z]+)((?: [^>]*?)?)(/?)>(?:([^<]*)</text>)?");
    const std::regex attribute(" ([a-zA-Z0-9:-]+)=\"([^\"]*)\"");
    for (auto match = std::sregex_iterator(svg.begin(), svg.end(), tag);
         match != std::sregex_iterator(); ++match) {
        if (match->str(1) == "/") {
            if (match->str(2) == "g" && !groups.empty())
                groups.pop_back();
            continue;
        }
        // The groups are copied before a group adds its own class, so it is not within itself.
        SvgElement element{match->str(2), {}, match->str(5), groups};
        const std::string attributes = match->str(3);
        for (auto pair = std::sregex_iterator(attributes.begin(), attributes.end(), attribute);
             pair != std::sregex_iterator(); ++pair)
            element.attributes[pair->str(1)] = pair->str(2);
        // A self-closing group has no end tag to pop it. One without a class pushes an empty text,
        // which keeps pushes and pops paired.
        if (element.name == "g" && match->str(4) != "/")
            groups.push_back(element["class"]);
        elements.push_back(std::move(element));
    }
    return elements;
}

SvgBox markBox(const SvgElement& mark) {
    if (mark.name == "circle") {
        const double r = mark.number("r");
        return {mark.number("cx") - r, mark.number("cy") - r, mark.number("cx") + r,
                mark.number("cy") + r};
    }
    if (mark.name == "rect")
        return {mark.number("x"), mark.number("y"), mark.number("x") + mark.number("width"),
                mark.number("y") + mark.number("height")};
    // The box starts inside out so that the first point sets all four sides: "M1 2L5 0" gives 1,
    // 0, 5, 2.
    SvgBox box{1e9, 1e9, -1e9, -1e9};
    std::istringstream words(std::regex_replace(mark["d"], std::regex("[ML]"), " "));
    double x = 0.0;
    double y = 0.0;
    while (words >> x >> y)
        box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
               std::max(box.bottom, y)};
    return box;
}

SvgBox textBox(const SvgElement& text) {
    int cells = 0;
    // Counts UTF-8 characters by leaving out continuation bytes.
    for (unsigned char byte : text.text)
        cells += (byte & 0xC0) != 0x80;
    const double size = text.number("font-size");
    // Every character has one width: four at size 10 take about 24.1.
    const double width = cells * size * 1233.0 / 2048.0;
    double left = text.number("x");
    if (text["text-anchor"] == "middle")
        left -= width / 2.0;
    else if (text["text-anchor"] == "end")
        left -= width;
    const double y = text.number("y");
    return {left, y - 0.76 * size, left + width, y + 0.24 * size};
}

}  // namespace duplora
