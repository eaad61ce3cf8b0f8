#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "layout/FigureLayout.h"
#include "render/FigureRenderer.h"

typedef struct _cairo_font_face cairo_font_face_t;

namespace duplora {

class BookJoin;

// The figure's font opened through FreeType for one thread alone: the parts a thread draws
// with it share no glyph caches (nor the locks over them) with the parts of other threads,
// as they would with the font cairo finds by its family's name. The font file's bytes are
// read once and shared by the fonts made from one another. Where fontconfig or FreeType
// cannot open it, the parts are drawn in the font of the family's name.
class BookFont {
public:
    BookFont();
    ~BookFont();
    BookFont(BookFont&& other) noexcept;
    BookFont& operator=(BookFont&&) = delete;
    BookFont(const BookFont&) = delete;
    BookFont& operator=(const BookFont&) = delete;

    // A font of its own over the same file's bytes, for another thread.
    BookFont another() const;

private:
    friend class BookPart;
    explicit BookFont(std::shared_ptr<const std::string> file);

    std::shared_ptr<const std::string> file_;
    cairo_font_face_t* face_ = nullptr;
};

// Consecutive pages of a book drawn on a surface of their own, so that several threads may
// each draw a part at once and the book join the parts in order.
class BookPart {
public:
    BookPart();
    // Drawn in the font, which the thread drawing the part holds alone.
    explicit BookPart(const BookFont& font);
    ~BookPart();
    BookPart(BookPart&& other) noexcept;
    BookPart& operator=(BookPart&& other) noexcept;

    // Draws the figure on a new page named `name` (UTF-8; "page N" of the book when empty).
    // Raises error 14 when cairo runs out of memory and error 25 for any other failure.
    void addPage(const FigureLayout& layout, const std::string& name);
    // The pages added so far.
    int pages() const;
    // Ends the part and makes it ready to join: the most of the joining's work, done in the
    // thread that drew it. Raises as addPage does. Nothing may be added after.
    void finish();

private:
    friend class FigureBook;
    struct Drawn;
    std::unique_ptr<Drawn> drawn_;
};

// A PDF of many figures, one to a page in the order added, each page the figure's own size,
// drawn by cairo. Each page has an entry in the outline (bookmarks) and a page label, both
// its name. The pages are drawn in parts of a fixed number of pages, each part's fonts
// embedded once, and the PDF's bytes go to the writer a part at a time, so that a long book
// is never held whole.
class FigureBook {
public:
    // The pages addPage draws on one surface before they are joined.
    static constexpr int kPartPages = kBookPartPages;

    // A failure the writer raises is raised again by the addPage, addPart or finish that
    // wrote. Made before parts are drawn in other threads: it readies the fonts for them.
    explicit FigureBook(std::function<void(std::string_view)> write);
    ~FigureBook();
    FigureBook(const FigureBook&) = delete;
    FigureBook& operator=(const FigureBook&) = delete;

    // Draws the figure on a new page named `name` (UTF-8; "page N" when empty).
    void addPage(const FigureLayout& layout, const std::string& name);
    // The pages of a part drawn apart, after the pages added so far (finished here if it is
    // not yet).
    void addPart(BookPart part);
    // The pages added so far.
    int pages() const { return pages_; }
    // The book's font for a thread that draws parts of it.
    BookFont threadFont() const { return font_.another(); }
    // Writes the rest of the PDF. Raises error 14 when cairo runs out of memory and error 25
    // for any other failure of cairo. Nothing may be added after.
    void finish();

private:
    void joinDrawn();

    std::unique_ptr<BookJoin> join_;
    BookFont font_;
    BookPart drawing_;
    int pages_ = 0;
};

}  // namespace duplora
