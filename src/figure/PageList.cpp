/*
 * Writes and reads the tab-separated lines of a page list and finds the name of a figure's page.
 * pageListLine and parsePageList are two halves of one format, so a change to the fields or to the
 * escaping in one needs its match in the other.
 */
#include "figure/PageList.h"

#include "core/MessageText.h"
#include "core/Symbols.h"
#include "figure/FigureArguments.h"
#include "tools/ToolCommand.h"

namespace duplora {
namespace {

// A legend text as --legend reads it back: a comma or a backslash after a backslash.
std::string escapedLegendText(const std::string& text) {
    // The text a,b\c becomes a\,b\\c, so that its comma is not taken for the one between two
    // entries.
    std::string escaped;
    for (char character : text) {
        if (character == ',' || character == '\\')
            escaped += '\\';
        escaped += character;
    }
    return escaped;
}

}  // namespace

std::string pageListLine(const ListedPage& page) {
    std::string legend;
    for (const LegendEntry& entry : page.legend) {
        if (!legend.empty())
            legend += ',';
        if (entry.place)
            legend += std::string(rowPlaceName(*entry.place)) + ":";
        legend += entry.code;
        legend += "=" + escapedLegendText(entry.text);
    }
    std::string line = page.view + "\t" + std::to_string(page.firstBase) + "\t" + legend;
    // The last tab is written only along with a name, so a page without one has three fields.
    if (!page.name.empty())
        line += "\t" + page.name;
    return line + "\n";
}

std::vector<ListedPage> parsePageList(std::string_view text, const std::string& listName) {
    std::vector<ListedPage> pages;
    long lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack its newline. Without this test npos + 1 would wrap to 0 and the
        // same text would be read for ever.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        ++lineNumber;
        const std::string where = quotedText(listName) + ", line " + std::to_string(lineNumber);
        const std::size_t firstTab = line.find('\t');
        const std::size_t secondTab =
            firstTab == std::string_view::npos ? firstTab : line.find('\t', firstTab + 1);
        // Both tabs are needed even when the legend is empty, and the view may not be empty. A
        // blank line therefore fails too.
        if (secondTab == std::string_view::npos || firstTab == 0)
            throw ToolFailure{where, "not a page: write the view, its first base and its legend "
                                     "split by tabs"};
        ListedPage page;
        page.view = std::string(line.substr(0, firstTab));
        // A UsageError raised while the fields are read knows nothing of the list, so it is caught
        // below and thrown again as a ToolFailure with the list's name and line.
        try {
            page.firstBase = parseFirstBase(line.substr(firstTab + 1, secondTab - firstTab - 1));
            std::string_view legend = line.substr(secondTab + 1);
            // A third tab ends the legend, and what follows is the name. The name is copied before
            // the legend is cut short, as both are taken from the same view.
            if (const std::size_t nameTab = legend.find('\t'); nameTab != std::string_view::npos) {
                page.name = std::string(legend.substr(nameTab + 1));
                legend = legend.substr(0, nameTab);
                if (!isFigureText(page.name))
                    throw UsageError{"the name " + quotedText(page.name) +
                                     " has a control character or a byte that is not UTF-8"};
            }
            if (!legend.empty()) {
                // parseLegend fills in a whole FigureChoices, of which just the legend is kept.
                FigureChoices choices;
                parseLegend(legend, choices);
                page.legend = std::move(choices.legend);
            }
        } catch (const UsageError& error) {
            throw ToolFailure{where, error.reason};
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

std::string figurePageName(const FigureLayout& layout) {
    std::string title;
    std::string comment;
    for (const FigureText& text : layout.texts) {
        // A comment wrapped over several lines is one name.
        if (text.role == FigureTextRole::Comment)
            comment += (comment.empty() ? "" : " ") + text.text;
        if (text.role == FigureTextRole::Title)
            title = text.text;
    }
    if (!layout.name.empty())
        return comment.empty() ? layout.name : layout.name + " " + comment;
    return comment.empty() ? title : comment;
}

}  // namespace duplora
