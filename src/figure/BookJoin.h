#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace duplora {

// The pages of a PDF cairo drew, read back and written out again as objects ready to join
// into a book at any place: each object's number left out, to be given when the book knows
// how many objects come before. Each object keeps its bytes (streams as cairo compressed
// them) but for its references. Only what the pages reach is kept: the part's own page
// tree, catalog and metadata are left behind.
//
// The reading is this program's own, of PDF as cairo writes it (one cross-reference table,
// objects of generation 0): qpdf, which reads any PDF, is built against the shared C++
// library, which the figure library must not load beside the one the tools carry, and its
// archive cannot go into a shared object. The tests read the books back through qpdf.
struct BookPartObjects {
    // A place in text where an object's number goes: one of the part's objects (its index),
    // or kPagesNode for the page tree's node above the part's pages.
    struct Number {
        std::size_t at = 0;
        std::uint32_t object = 0;
    };
    static constexpr std::uint32_t kPagesNode = UINT32_MAX;

    // The objects in the order of their indices, each "N 0 obj ... endobj\n" with N left out.
    std::string text;
    std::vector<Number> numbers;
    // Where each object starts in text.
    std::vector<std::size_t> starts;
    // The object of each page, in order.
    std::vector<std::uint32_t> pages;
    // Each page's name as a PDF string ("(lacZ)"), empty where the book names it by number.
    std::vector<std::string> names;
};

// The objects of the pages of pdf, named by names (UTF-8, one a page; empty for "page N").
// Raises error 14 when memory runs out and error 25 when pdf is not as cairo writes it.
BookPartObjects bookPartObjects(std::string_view pdf, const std::vector<std::string>& names);

// A PDF book written as its parts come, in order: each part's objects numbered after those
// before, a node of the page tree a part, an outline entry and a page label a page (its
// name), and at the end the page tree's root, the outline, the labels, the metadata and the
// cross-reference table. What it holds between parts is a few numbers a part and the place
// of each object written.
class BookJoin {
public:
    // A failure the writer raises is raised again by the add or finish that wrote.
    explicit BookJoin(std::function<void(std::string_view)> write);

    // Writes the part's pages after those written so far.
    void add(const BookPartObjects& part);
    // The pages written so far.
    int pages() const { return pages_; }
    // Writes the rest of the book; nothing may be added after.
    void finish();

private:
    // The outline entry of the page last written, waiting for the next one's number.
    struct WaitingEntry {
        std::uint32_t object = 0;
        std::uint32_t page = 0;
        std::uint32_t previous = 0;
        std::string title;
    };

    void writeEntry(std::string& out, const WaitingEntry& entry, std::uint32_t next);
    void place(std::uint32_t object, std::size_t at);
    void send(std::string& out);

    std::function<void(std::string_view)> write_;
    std::string creationDate_;
    std::size_t written_ = 0;
    int pages_ = 0;
    std::uint32_t nextObject_;
    // Where each object starts in the file, by number; 0 for none.
    std::vector<std::uint64_t> offsets_;
    std::vector<std::uint32_t> nodes_;
    std::vector<std::uint32_t> labelLeaves_;
    std::uint32_t firstEntry_ = 0;
    std::uint32_t lastEntry_ = 0;
    bool waiting_ = false;
    WaitingEntry entry_;
};

}  // namespace duplora
