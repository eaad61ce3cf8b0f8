#pragma once
#include <string>

#include "export/FigureLayout.h"

typedef struct _cairo_surface cairo_surface_t;

namespace duplora {

// A PDF of many figures, one to a page in the order added, each page the figure's own size.
// cairo embeds each font once for the whole book; each page has an entry in the outline
// (bookmarks) and a page label, both its name.
class FigureBook {
public:
    FigureBook();
    ~FigureBook();
    FigureBook(const FigureBook&) = delete;
    FigureBook& operator=(const FigureBook&) = delete;

    // Draws the figure on a new page named `name` (UTF-8; "page N" when empty).
    void addPage(const FigureLayout& layout, const std::string& name);
    // The pages added so far.
    int pages() const { return pages_; }
    // The whole PDF. Raises error 14 when cairo runs out of memory and error 25 for any other
    // failure of cairo. Nothing may be added after.
    std::string finish();

private:
    std::string bytes_;
    cairo_surface_t* surface_ = nullptr;
    int pages_ = 0;
};

// The name of a figure's page: its comment line, else its title; empty when it has neither.
std::string figurePageName(const FigureLayout& layout);

}  // namespace duplora
