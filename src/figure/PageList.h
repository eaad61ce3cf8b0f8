#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "layout/FigureLayout.h"

namespace duplora {

// One page of a book as duplora-build --figure draws it for a window: the window's view,
// numbered from its first base, with the legend of its marks.
struct ListedPage {
    // The view file, as named in the list: a name without a folder is beside the list.
    std::string view;
    long long firstBase = 1;
    std::vector<LegendEntry> legend;
    // The name of the window (a BED line's name column), titling its page; empty for none.
    std::string name;
};

// A line of a page list: the view, its first base, its legend in the form --legend takes and,
// when it has one, its name, split by tabs, ending in a newline. Lists without names read as
// before.
std::string pageListLine(const ListedPage& page);

// The pages of a list in its order; lines may end in CR LF, as a list edited on Windows does.
// Raises ToolFailure naming the list and the line for a
// line that is not a page.
std::vector<ListedPage> parsePageList(std::string_view text, const std::string& listName);

// The name of a figure's page: its name and its comment line ("lacZ chrA:101-180"), else its
// comment, else its title; empty when it has none of them.
std::string figurePageName(const FigureLayout& layout);

}  // namespace duplora
