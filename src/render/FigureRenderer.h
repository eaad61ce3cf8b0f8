#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/Terminal.h"
#include "drawing/PlotDrawing.h"
#include "layout/FigureLayout.h"
#include "plots/FigureColours.h"
#include "plots/IndexedPng.h"
#include "plots/VectorPlot.h"

namespace duplora {

// The pages of a part of a book: a book is drawn and joined a part at a time, the same parts
// whatever the threads drawing them, so that its bytes are the same.
inline constexpr int kBookPartPages = 64;

// Consecutive pages of a book drawn apart, in a thread of their own: BookPart
// (figure/FigureBook.h) behind the library's seam, with its API.
class BookPartRenderer {
public:
    virtual ~BookPartRenderer() = default;
    // Draws the figure on a new page named `name` (UTF-8; "page N" of the book when empty).
    virtual void addPage(const FigureLayout& layout, const std::string& name) = 0;
    // The pages added so far.
    virtual int pages() const = 0;
    // Ends the part and makes it ready to join, in the thread that drew it.
    virtual void finish() = 0;
};

// The book's font for one thread that draws parts of it (BookFont): the parts it makes are
// drawn in it.
class BookFontRenderer {
public:
    virtual ~BookFontRenderer() = default;
    virtual std::unique_ptr<BookPartRenderer> part() const = 0;
};

// A PDF of many figures drawn by the figure library: FigureBook (figure/FigureBook.h) behind
// the library's seam, with its API.
class BookRenderer {
public:
    virtual ~BookRenderer() = default;
    // Draws the figure on a new page named `name` (UTF-8; "page N" when empty).
    virtual void addPage(const FigureLayout& layout, const std::string& name) = 0;
    // A font for a thread that draws parts of the book; one a thread.
    virtual std::unique_ptr<BookFontRenderer> threadFont() const = 0;
    // The pages of a part drawn apart (by a font of this book), after the pages added so far.
    virtual void addPart(std::unique_ptr<BookPartRenderer> part) = 0;
    // The pages added so far.
    virtual int pages() const = 0;
    // Writes the rest of the PDF; nothing may be added after.
    virtual void finish() = 0;
};

// What the figure library draws through cairo and libpng, each as the function of the same
// name does (figure/FigureCairo.h, plots/VectorPlot.h, plots/IndexedPng.h, FigureBook) and
// raising what it raises.
class FigureRenderer {
public:
    virtual ~FigureRenderer() = default;
    virtual std::string figurePdf(const FigureLayout& layout) const = 0;
    virtual std::string figurePng(const FigureLayout& layout, int dotsPerInch) const = 0;
    virtual std::string vectorPlot(const std::vector<PlotStep>& steps, VectorForm form,
                                   FigureColours colours) const = 0;
    virtual std::string picturePng(const IndexedImage& picture, const PngPalette& palette,
                                   PngLayout layout) const = 0;
    // A book whose bytes go to write as its pages are drawn.
    virtual std::unique_ptr<BookRenderer> book(std::function<void(std::string_view)> write) const = 0;
};

// Changes with every change of the classes above: a library built with other ones is refused.
inline constexpr int kFigureRendererRevision = 2;

// The file of the figure library, and the name of its entry.
inline constexpr const char* kFigureLibraryFile = "duplora-figures.so";
inline constexpr const char* kFigureRendererEntry = "duploraFigureRenderer";

// The figure library's renderer. A program that links the library whole (the tests) uses
// its own; the tools load duplora-figures.so the first time they ask, from the folder of the
// program's executable (the build folder) or from lib/duplora beside the folder it is
// installed in, and keep it to the end. Raises ToolFailure, saying what is wrong, when the
// library is missing, will not load, or belongs to another version of the program.
const FigureRenderer& figureRenderer();

}  // namespace duplora

// The library's entry: its renderer, or null when the program asking is of another version
// or was built with another revision of the classes above.
extern "C" const duplora::FigureRenderer* duploraFigureRenderer(const char* version, int revision);
