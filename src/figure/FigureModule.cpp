// The entry of the figure library (duplora-figures.so): the renderer over the figure's and
// the plot's drawing through cairo and libpng, which the tools load when they first draw in
// one of those forms.
#include <memory>
#include <string_view>
#include <utility>

#include "figure/FigureBook.h"
#include "figure/FigureCairo.h"
#include "plots/IndexedPng.h"
#include "plots/VectorPlot.h"
#include "render/FigureRenderer.h"

namespace duplora {
namespace {

// Wraps a BookPart held by value, so that callers see only the abstract interface. Once
// CairoBook::addPart has taken the part out, the wrapper holds a moved-from object and is done
// with.
class CairoBookPart final : public BookPartRenderer {
public:
    explicit CairoBookPart(const BookFont& font) : part_(font) {}
    void addPage(const FigureLayout& layout, const std::string& name) override {
        part_.addPage(layout, name);
    }
    int pages() const override { return part_.pages(); }
    void finish() override { part_.finish(); }

    // Public because CairoBook::addPart moves it out from under the wrapper.
    BookPart part_;
};

class CairoBookFont final : public BookFontRenderer {
public:
    explicit CairoBookFont(BookFont font) : font_(std::move(font)) {}
    std::unique_ptr<BookPartRenderer> part() const override {
        return std::make_unique<CairoBookPart>(font_);
    }

private:
    BookFont font_;
};

// Pages reach the book directly through addPage, or by way of threadFont, whose font makes parts
// that are filled apart and handed back to addPart.
class CairoBook final : public BookRenderer {
public:
    explicit CairoBook(std::function<void(std::string_view)> write) : book_(std::move(write)) {}
    void addPage(const FigureLayout& layout, const std::string& name) override {
        book_.addPage(layout, name);
    }
    std::unique_ptr<BookFontRenderer> threadFont() const override {
        return std::make_unique<CairoBookFont>(book_.threadFont());
    }
    // Every part comes from a font of this library.
    void addPart(std::unique_ptr<BookPartRenderer> part) override {
        // The cast is unchecked: a null pointer or another kind of BookPartRenderer here is
        // undefined behaviour. The emptied wrapper is destroyed with the parameter.
        book_.addPart(std::move(static_cast<CairoBookPart&>(*part).part_));
    }
    int pages() const override { return book_.pages(); }
    void finish() override { book_.finish(); }

private:
    FigureBook book_;
};

class CairoRenderer final : public FigureRenderer {
public:
    std::string figurePdf(const FigureLayout& layout) const override {
        // The qualification is needed: the member hides the free function of the same name, so a
        // bare call would recurse without end.
        return duplora::figurePdf(layout);
    }
    std::string figurePng(const FigureLayout& layout, int dotsPerInch) const override {
        return duplora::figurePng(layout, dotsPerInch);
    }
    std::string vectorPlot(const std::vector<PlotStep>& steps, VectorForm form,
                           FigureColours colours) const override {
        return duplora::vectorPlot(steps, form, colours);
    }
    std::string picturePng(const IndexedImage& picture, const PngPalette& palette,
                           PngLayout layout) const override {
        return encodePicturePng(picture, palette, layout);
    }
    std::unique_ptr<BookRenderer> book(std::function<void(std::string_view)> write) const override {
        return std::make_unique<CairoBook>(std::move(write));
    }
};

}  // namespace
}  // namespace duplora

// C linkage keeps the symbol's name unmangled for lookup by name, and default visibility exports
// it even where the build hides symbols.
extern "C" __attribute__((visibility("default"))) const duplora::FigureRenderer*
duploraFigureRenderer(const char* version, int revision) {
    // Built once, on the first call, and shared by all callers, who must not delete it.
    static const duplora::CairoRenderer renderer;
    // Both must match exactly, as the caller will make virtual calls through its own idea of the
    // interface: the same version with a revision one higher still gets null. The version must be
    // a null-terminated string.
    if (std::string_view(version) != DUPLORA_VERSION || revision != duplora::kFigureRendererRevision)
        return nullptr;
    return &renderer;
}
