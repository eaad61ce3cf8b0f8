#pragma once
#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "layout/FigureLayout.h"

typedef struct _cairo_surface cairo_surface_t;

namespace duplora {

// A PDF of many figures, one to a page in the order added, each page the figure's own size.
// cairo embeds each font once for the whole book; each page has an entry in the outline
// (bookmarks) and a page label, both its name. The PDF's bytes go to the writer as the pages
// are drawn, so that a long book is never held whole.
class FigureBook {
public:
    // A failure the writer raises is raised again by the addPage or finish that wrote.
    explicit FigureBook(std::function<void(std::string_view)> write);
    ~FigureBook();
    FigureBook(const FigureBook&) = delete;
    FigureBook& operator=(const FigureBook&) = delete;

    // Draws the figure on a new page named `name` (UTF-8; "page N" when empty).
    void addPage(const FigureLayout& layout, const std::string& name);
    // The pages added so far.
    int pages() const { return pages_; }
    // Writes the rest of the PDF. Raises error 14 when cairo runs out of memory and error 25
    // for any other failure of cairo. Nothing may be added after.
    void finish();

    // Where cairo's bytes go, and what the writer raised.
    struct Output {
        std::function<void(std::string_view)> write;
        std::exception_ptr failure;
    };

private:
    Output output_;
    cairo_surface_t* surface_ = nullptr;
    int pages_ = 0;
};

}  // namespace duplora
