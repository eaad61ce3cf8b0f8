#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace duplora {

// An attribute's name and its text, unescaped.
using XmlAttribute = std::pair<std::string_view, std::string>;

// Writes an XML document element by element, one element to a line, escaping every text and
// attribute value. Texts must be UTF-8 of characters XML allows; the caller checks that.
class XmlWriter {
public:
    XmlWriter();

    // An element with content to follow, closed by close().
    void open(std::string_view name, const std::vector<XmlAttribute>& attributes = {});
    // An element without content.
    void empty(std::string_view name, const std::vector<XmlAttribute>& attributes = {});
    // An element holding only text, on one line.
    void textElement(std::string_view name, const std::vector<XmlAttribute>& attributes,
                     std::string_view text);
    void close();

    // The document; every open element must have been closed.
    const std::string& text() const { return text_; }

private:
    void startTag(std::string_view name, const std::vector<XmlAttribute>& attributes);

    std::string text_;
    std::vector<std::string> open_;
};

// Text with &, <, >, " and ' written as references.
std::string xmlEscaped(std::string_view text);

// A number with at most three decimals and no zeros at the end of its fraction, in the C
// locale's form whatever the process's locale: "12.5", "-3", "0.001".
std::string xmlNumber(double value);

}  // namespace duplora
