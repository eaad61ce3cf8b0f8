/*
 * Builds the document as one growing string, with a stack of the open elements' names that gives
 * both the indentation and the closing tags.
 */
#include "figure/XmlWriter.h"

#include <cassert>
#include <charconv>
#include <cmath>

namespace duplora {

XmlWriter::XmlWriter() : text_("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") {}

// Leaves the tag unfinished so that each caller can end it in its own way, with ">" or "/>". The
// indentation is two spaces for each element already open; names are written as they are, only
// values are escaped.
void XmlWriter::startTag(std::string_view name, const std::vector<XmlAttribute>& attributes) {
    text_.append(open_.size() * 2, ' ');
    text_ += '<';
    text_ += name;
    for (const auto& [attribute, value] : attributes) {
        text_ += ' ';
        text_ += attribute;
        text_ += "=\"";
        text_ += xmlEscaped(value);
        text_ += '"';
    }
}

void XmlWriter::open(std::string_view name, const std::vector<XmlAttribute>& attributes) {
    startTag(name, attributes);
    text_ += ">\n";
    open_.emplace_back(name);
}

void XmlWriter::empty(std::string_view name, const std::vector<XmlAttribute>& attributes) {
    startTag(name, attributes);
    text_ += "/>\n";
}

void XmlWriter::textElement(std::string_view name, const std::vector<XmlAttribute>& attributes,
                            std::string_view text) {
    startTag(name, attributes);
    text_ += '>';
    text_ += xmlEscaped(text);
    text_ += "</";
    text_ += name;
    text_ += ">\n";
}

void XmlWriter::close() {
    assert(!open_.empty());
    // The name is taken off the stack before indenting, so the closing tag lines up with its
    // opening tag, which was written before the name was pushed.
    const std::string name = std::move(open_.back());
    open_.pop_back();
    text_.append(open_.size() * 2, ' ');
    text_ += "</" + name + ">\n";
}

std::string xmlEscaped(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    // Works byte by byte, which is sound for UTF-8 because no byte of a longer character equals
    // one of these five.
    for (char character : text) {
        switch (character) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&apos;";
            break;
        default:
            escaped += character;
        }
    }
    return escaped;
}

std::string xmlNumber(double value) {
    // Rounded first, so that -0.0004 is "0", not "-0".
    double rounded = std::round(value * 1000.0) / 1000.0;
    // Minus zero equals zero, so this assignment drops its sign.
    if (rounded == 0.0)
        rounded = 0.0;
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, 3);
    std::string text(buffer, result.ptr);
    // Three decimals are always printed, so the zeros removed stop at the point: "12.500" becomes
    // "12.5", and "100.000" becomes "100." and then "100".
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
        text.pop_back();
    return text;
}

}  // namespace duplora
