#include "figure/FigureBook.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <utility>

#include "plots/CairoOutput.h"
#include "figure/FigureCairo.h"
#include "plots/VectorPlot.h"

namespace duplora {
namespace {

cairo_status_t writeBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* output = static_cast<FigureBook::Output*>(closure);
    // cairo writes nothing more once a write has failed.
    if (output->failure)
        return CAIRO_STATUS_WRITE_ERROR;
    try {
        output->write(std::string_view(reinterpret_cast<const char*>(data), length));
    } catch (...) {
        output->failure = std::current_exception();
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}

// The writer's failure, else cairo's.
[[noreturn]] void throwFailure(const FigureBook::Output& output, cairo_status_t status) {
    if (output.failure)
        std::rethrow_exception(output.failure);
    throwCairoFailure(status);
}

}  // namespace

FigureBook::FigureBook(std::function<void(std::string_view)> write) {
    output_.write = std::move(write);
    releaseFontCachesAtExit();
    // The first page's size is set when it is added.
    surface_ = cairo_pdf_surface_create_for_stream(writeBytes, &output_, 1, 1);
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, "DUPLORA figures");
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "duplora-export");
}

FigureBook::~FigureBook() {
    if (surface_)
        cairo_surface_destroy(surface_);
}

void FigureBook::addPage(const FigureLayout& layout, const std::string& name) {
    ++pages_;
    const std::string shown = name.empty() ? "page " + std::to_string(pages_) : name;
    const PagePoints page = figurePagePoints(layout);
    cairo_pdf_surface_set_size(surface_, page.width, page.height);
    cairo_t* cairo = cairo_create(surface_);
    drawFigurePage(cairo, layout);
    cairo_pdf_surface_set_page_label(surface_, shown.c_str());
    const std::string link = "page=" + std::to_string(pages_);
    cairo_pdf_surface_add_outline(surface_, CAIRO_PDF_OUTLINE_ROOT, shown.c_str(), link.c_str(),
                                  CAIRO_PDF_OUTLINE_FLAG_OPEN);
    cairo_show_page(cairo);
    cairo_status_t status = cairo_status(cairo);
    cairo_destroy(cairo);
    if (status == CAIRO_STATUS_SUCCESS)
        status = cairo_surface_status(surface_);
    if (status != CAIRO_STATUS_SUCCESS)
        throwFailure(output_, status);
}

void FigureBook::finish() {
    cairo_surface_finish(surface_);
    const cairo_status_t status = cairo_surface_status(surface_);
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    if (status != CAIRO_STATUS_SUCCESS)
        throwFailure(output_, status);
}

}  // namespace duplora
