/*
 * Draws figures as pages of one PDF, part by part. A part collects its pages on a cairo surface
 * that writes into a string in memory; finishing the part turns that string into objects, which
 * the book hands to its BookJoin in page order. Pages given straight to the book go to a part it
 * keeps open and replaces when full, while a part drawn elsewhere goes in after whatever is still
 * open. Where the font cannot be opened from its file's bytes, its null face makes the text
 * drawing select the family by name.
 */
#include "figure/FigureBook.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "figure/BookJoin.h"
#include "figure/FigureCairo.h"
#include "plots/CairoOutput.h"
#include "plots/VectorPlot.h"

namespace duplora {
namespace {

// A FreeType face, the library it was opened in and the file's bytes it reads, released
// with cairo's font face over it.
struct FreeTypeFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // FT_New_Memory_Face does not copy the bytes, so this share keeps them alive as long as the
    // face.
    std::shared_ptr<const std::string> file;
};

// Called by cairo when its font face goes, or by the BookFont constructor when opening fails, so
// either handle may be null. The face goes before its library and the bytes last, with the struct.
void releaseFreeTypeFace(void* data) {
    auto* opened = static_cast<FreeTypeFace*>(data);
    if (opened->face)
        FT_Done_Face(opened->face);
    if (opened->library)
        FT_Done_FreeType(opened->library);
    delete opened;
}

const cairo_user_data_key_t kFreeTypeFace{};

// The bytes of the figure's font as fontconfig finds it for cairo's font of the family's
// name, and the face's index in the file; nothing where it finds none or it cannot be read.
std::shared_ptr<const std::string> figureFontFile() {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFigureFontFamily));
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_MEDIUM);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return nullptr;
    FcChar8* name = nullptr;
    int index = 0;
    // The name belongs to the match, so it is copied before the match is destroyed. Only index 0
    // is taken, because the BookFont constructor opens the file's first face.
    std::string file;
    if (FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch &&
        FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch && index == 0)
        file = reinterpret_cast<const char*>(name);
    FcPatternDestroy(match);
    if (file.empty())
        return nullptr;
    std::ifstream stream(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (!stream && !stream.eof())
        return nullptr;
    return std::make_shared<const std::string>(std::move(bytes));
}

}  // namespace

// fontconfig's and cairo's caches are let go at exit, as the other figures' are.
BookFont::BookFont() : BookFont((releaseFontCachesAtExit(), figureFontFile())) {}

BookFont::BookFont(std::shared_ptr<const std::string> file) : file_(std::move(file)) {
    if (!file_ || file_->empty())
        return;
    auto* opened = new FreeTypeFace;
    opened->file = file_;
    if (FT_Init_FreeType(&opened->library) != 0 ||
        FT_New_Memory_Face(opened->library, reinterpret_cast<const FT_Byte*>(file_->data()),
                           static_cast<FT_Long>(file_->size()), 0, &opened->face) != 0) {
        releaseFreeTypeFace(opened);
        return;
    }
    cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(opened->face, 0);
    // Once this succeeds, cairo calls releaseFreeTypeFace itself when the last reference to the
    // face goes. If it fails, nothing else would free `opened`.
    if (cairo_font_face_set_user_data(face, &kFreeTypeFace, opened, releaseFreeTypeFace) !=
        CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face);
        releaseFreeTypeFace(opened);
        return;
    }
    face_ = face;
}

BookFont::BookFont(BookFont&& other) noexcept
    : file_(std::move(other.file_)), face_(std::exchange(other.face_, nullptr)) {}

// cairo holds the face as long as a font made from it lives.
BookFont::~BookFont() {
    if (face_)
        cairo_font_face_destroy(face_);
}

BookFont BookFont::another() const { return BookFont(file_); }

// Held by pointer so that its address is fixed: cairo's stream keeps a pointer to pdf, which must
// stay good when the BookPart is moved.
struct BookPart::Drawn {
    ~Drawn() {
        if (surface)
            cairo_surface_destroy(surface);
    }
    std::string pdf;
    cairo_surface_t* surface = nullptr;
    // Borrowed from a BookFont, which must still hold the face whenever a page is added.
    cairo_font_face_t* font = nullptr;
    std::vector<std::string> names;
    bool finished = false;
    BookPartObjects objects;
};

BookPart::BookPart() : drawn_(std::make_unique<Drawn>()) {}
BookPart::BookPart(const BookFont& font) : BookPart() {
    drawn_->font = font.face_;
}
BookPart::~BookPart() = default;
BookPart::BookPart(BookPart&& other) noexcept = default;
BookPart& BookPart::operator=(BookPart&& other) noexcept = default;

int BookPart::pages() const {
    return static_cast<int>(drawn_->names.size());
}

void BookPart::addPage(const FigureLayout& layout, const std::string& name) {
    Drawn& drawn = *drawn_;
    if (!drawn.surface) {
        releaseFontCachesAtExit();
        // The first page's size is set below.
        drawn.surface = cairo_pdf_surface_create_for_stream(appendBytes, &drawn.pdf, 1, 1);
    }
    const PagePoints page = figurePagePoints(layout);
    cairo_pdf_surface_set_size(drawn.surface, page.width, page.height);
    cairo_t* cairo = cairo_create(drawn.surface);
    drawFigurePage(cairo, layout, drawn.font);
    cairo_show_page(cairo);
    cairo_status_t status = cairo_status(cairo);
    cairo_destroy(cairo);
    if (status == CAIRO_STATUS_SUCCESS)
        status = cairo_surface_status(drawn.surface);
    if (status != CAIRO_STATUS_SUCCESS)
        throwCairoFailure(status);
    // Named only once the page has succeeded, so that names and pages() count drawn pages.
    drawn.names.push_back(name);
}

void BookPart::finish() {
    Drawn& drawn = *drawn_;
    if (drawn.finished)
        return;
    drawn.finished = true;
    if (!drawn.surface)
        return;
    cairo_surface_finish(drawn.surface);
    const cairo_status_t status = cairo_surface_status(drawn.surface);
    cairo_surface_destroy(drawn.surface);
    // Cleared before the throw, or ~Drawn would destroy the surface a second time.
    drawn.surface = nullptr;
    if (status != CAIRO_STATUS_SUCCESS)
        throwCairoFailure(status);
    drawn.objects = bookPartObjects(drawn.pdf, drawn.names);
    // The swap gives the memory back, where clear() could keep the capacity.
    std::string().swap(drawn.pdf);
}

FigureBook::FigureBook(std::function<void(std::string_view)> write)
    : join_(std::make_unique<BookJoin>(std::move(write))), drawing_(font_) {
    // fontconfig's setup, once, before any thread draws a part (the font's lookup has done
    // it unless the font could not be found).
    FcInit();
}

FigureBook::~FigureBook() = default;

void FigureBook::joinDrawn() {
    if (drawing_.pages() == 0)
        return;
    BookPart drawn = std::move(drawing_);
    // The move left drawing_ without its Drawn, which pages() reads. It is replaced before finish
    // or add can raise, so the book never holds an emptied part.
    drawing_ = BookPart(font_);
    drawn.finish();
    join_->add(drawn.drawn_->objects);
}

void FigureBook::addPage(const FigureLayout& layout, const std::string& name) {
    drawing_.addPage(layout, name);
    ++pages_;
    if (drawing_.pages() == kPartPages)
        joinDrawn();
}

void FigureBook::addPart(BookPart part) {
    // The open part goes first, even if not full, to keep the pages in the order added.
    joinDrawn();
    part.finish();
    join_->add(part.drawn_->objects);
    pages_ += part.pages();
}

void FigureBook::finish() {
    joinDrawn();
    join_->finish();
}

}  // namespace duplora
