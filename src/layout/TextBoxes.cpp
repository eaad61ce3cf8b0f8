/*
 * Computes where figure text sits on the page and breaks text into lines. Boxes are in millimetres
 * with y growing downwards, while wrapping counts terminal-style cells, so the two halves share no
 * state. Wrapping first splits the text into words, then fills lines greedily, cutting through a
 * word only when it is wider than a whole line.
 */
#include "layout/TextBoxes.h"

#include <algorithm>
#include <cmath>

namespace duplora {
namespace {

// The bytes of the first `cells` cells of UTF-8 text.
std::size_t bytesOfCells(std::string_view utf8, int cells) {
    std::size_t index = 0;
    int taken = 0;
    while (index < utf8.size()) {
        std::size_t next = index + 1;
        // Bytes of the form 10xxxxxx continue a character, so a cut never falls inside one: for C3
        // A9, next moves on by two.
        while (next < utf8.size() && (static_cast<unsigned char>(utf8[next]) & 0xC0) == 0x80)
            ++next;
        const int width = textCells(utf8.substr(index, next - index));
        // The first character is taken even when it is wider than cells. A cut of a non-empty word
        // is therefore at least one byte, without which the loop in wrapWords would never end.
        if (taken + width > cells && taken > 0)
            break;
        taken += width;
        index = next;
    }
    return index;
}

}  // namespace

PageBox textBox(const FigureText& text) {
    const double width = text.length * text.advanceMm;
    const double start = text.anchor == TextAnchor::Start    ? 0.0
                         : text.anchor == TextAnchor::Middle ? -width / 2.0
                                                             : -width;
    const double ascent = kTextAscent * text.fontSizeMm;
    const double descent = kTextDescent * text.fontSizeMm;
    return {text.at.x + start, text.at.y - ascent, text.at.x + start + width,
            text.at.y + descent};
}

bool boxesOverlap(const PageBox& a, const PageBox& b, double gap) {
    // Each difference is the shared length on one axis, negative when the boxes are apart. Boxes
    // 0.5 apart give -0.5, which exceeds a gap of -1 but not one of 0; boxes that just touch at
    // gap 0 do not overlap.
    return std::min(a.right, b.right) - std::max(a.left, b.left) > gap &&
           std::min(a.bottom, b.bottom) - std::max(a.top, b.top) > gap;
}

std::vector<std::string> wrapWords(std::string_view utf8, int cells) {
    std::vector<std::string> words;
    for (std::size_t index = 0; index < utf8.size();) {
        const std::size_t start = utf8.find_first_not_of(' ', index);
        if (start == std::string_view::npos)
            break;
        // After the last word find gives npos, the largest size, which min turns into the end of
        // the text.
        const std::size_t end = std::min(utf8.find(' ', start), utf8.size());
        words.emplace_back(utf8.substr(start, end - start));
        index = end;
    }
    std::vector<std::string> lines;
    std::string line;
    for (std::string word : words) {
        if (!line.empty() && textCells(line) + 1 + textCells(word) <= cells) {
            line += " " + word;
            continue;
        }
        if (!line.empty())
            lines.push_back(line);
        line.clear();
        // With cells of 4, a word of ten one-cell letters gives lines of 4 and 4, and the last 2
        // start the line that later words may join. With cells of zero or less words stay whole,
        // one to a line.
        while (textCells(word) > cells && cells > 0) {
            const std::size_t cut = bytesOfCells(word, cells);
            lines.push_back(word.substr(0, cut));
            word.erase(0, cut);
        }
        line = word;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

}  // namespace duplora
