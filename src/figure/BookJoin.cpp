#include "figure/BookJoin.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <exception>
#include <map>
#include <new>
#include <optional>
#include <utility>

#include <cairo.h>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "core/Error.h"

namespace duplora {
namespace {

// The objects the book's end holds, numbered first so that the parts may point at the page
// tree's root before it is written.
constexpr std::uint32_t kPagesRoot = 1;
constexpr std::uint32_t kCatalog = 2;
constexpr std::uint32_t kInfo = 3;
constexpr std::uint32_t kOutlines = 4;
constexpr std::uint32_t kPageLabels = 5;
constexpr std::uint32_t kFirstPartObject = 6;

void appendNumber(std::string& out, std::uint64_t number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, end);
}

// A name as PDF writes it: as it is when it holds only regular characters, else with qpdf's
// #xx escapes.
void appendName(std::string& out, const std::string& name) {
    for (std::size_t index = 1; index < name.size(); ++index) {
        const unsigned char c = static_cast<unsigned char>(name[index]);
        if (c <= ' ' || c >= 0x7f ||
            std::string_view("()<>[]{}/%#").find(static_cast<char>(c)) != std::string_view::npos) {
            out += QPDFObjectHandle::newName(name).unparse();
            return;
        }
    }
    out += name;
}

// Writes a part's objects out again, each numbered by the order the pages reach it.
class PartWriter {
public:
    explicit PartWriter(BookPartObjects& part) : part_(part) {}

    // Writes the page and what it reaches that is not written yet.
    void addPage(QPDFObjectHandle page) {
        part_.pages.push_back(objectIndex(page));
        while (written_ < waiting_.size()) {
            QPDFObjectHandle object = waiting_[written_];
            writeObject(object, written_++);
        }
    }

private:
    std::uint32_t objectIndex(QPDFObjectHandle& object) {
        auto [known, added] =
            indices_.emplace(object.getObjGen(), static_cast<std::uint32_t>(waiting_.size()));
        if (added)
            waiting_.push_back(object);
        return known->second;
    }

    void number(std::uint32_t object) { part_.numbers.push_back({part_.text.size(), object}); }

    void writeObject(QPDFObjectHandle& object, std::uint32_t index) {
        std::string& text = part_.text;
        part_.starts.push_back(text.size());
        number(index);
        text += " 0 obj\n";
        const bool page = isPage(object);
        if (object.isStream()) {
            const std::shared_ptr<Buffer> data = object.getRawStreamData();
            QPDFObjectHandle dictionary = object.getDict();
            writeDictionary(dictionary, false, data->getSize());
            text += "\nstream\n";
            text.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
            text += "\nendstream\nendobj\n";
            return;
        }
        if (object.isDictionary())
            writeDictionary(object, page, std::nullopt);
        else
            writeDirect(object);
        text += "\nendobj\n";
    }

    static bool isPage(QPDFObjectHandle& object) {
        return object.isDictionary() && object.getKey("/Type").isNameAndEquals("/Page");
    }

    // A dictionary; a page's parent is the book's node above the part's pages, a stream's
    // length that of its bytes.
    void writeDictionary(QPDFObjectHandle& dictionary, bool page,
                         std::optional<std::size_t> streamLength) {
        std::string& text = part_.text;
        text += "<<";
        for (const std::string& key : dictionary.getKeys()) {
            if ((page && key == "/Parent") || (streamLength && key == "/Length"))
                continue;
            text += ' ';
            appendName(text, key);
            text += ' ';
            writeValue(dictionary.getKey(key));
        }
        if (page) {
            text += " /Parent ";
            number(BookPartObjects::kPagesNode);
            text += " 0 R";
        }
        if (streamLength) {
            text += " /Length ";
            appendNumber(text, *streamLength);
        }
        text += " >>";
    }

    void writeValue(QPDFObjectHandle value) {
        if (value.isIndirect()) {
            // A reference to no object is null.
            if (value.isNull()) {
                part_.text += "null";
                return;
            }
            number(objectIndex(value));
            part_.text += " 0 R";
            return;
        }
        writeDirect(value);
    }

    void writeDirect(QPDFObjectHandle& value) {
        std::string& text = part_.text;
        switch (value.getTypeCode()) {
        case ::ot_null:
            text += "null";
            return;
        case ::ot_boolean:
            text += value.getBoolValue() ? "true" : "false";
            return;
        case ::ot_integer: {
            const long long number = value.getIntValue();
            char digits[24];
            text.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
            return;
        }
        case ::ot_real:
            text += value.getRealValue();
            return;
        case ::ot_string:
            text += value.unparse();
            return;
        case ::ot_name:
            appendName(text, value.getName());
            return;
        case ::ot_array: {
            text += '[';
            bool first = true;
            for (QPDFObjectHandle item : value.aitems()) {
                if (!first)
                    text += ' ';
                first = false;
                writeValue(item);
            }
            text += ']';
            return;
        }
        case ::ot_dictionary:
            writeDictionary(value, false, std::nullopt);
            return;
        default:
            // A stream is only ever an object of its own; nothing else belongs in a page.
            throw Error(ErrorNumber::DeviceFault);
        }
    }

    BookPartObjects& part_;
    std::map<QPDFObjGen, std::uint32_t> indices_;
    std::vector<QPDFObjectHandle> waiting_;
    std::uint32_t written_ = 0;
};

// A name as a PDF text string: PDFDocEncoding where it can, else UTF-16 (qpdf's choice).
std::string pdfString(const std::string& utf8) {
    return QPDFObjectHandle::newUnicodeString(utf8).unparse();
}

// Now as the PDF's dates are written, in universal time.
std::string pdfDateNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "D:%Y%m%d%H%M%SZ", &parts);
    return std::string(text, length);
}

void appendReference(std::string& out, std::uint32_t object) {
    appendNumber(out, object);
    out += " 0 R";
}

}  // namespace

BookPartObjects bookPartObjects(std::string_view pdf, const std::vector<std::string>& names) {
    BookPartObjects part;
    try {
        QPDF qpdf;
        qpdf.setSuppressWarnings(true);
        qpdf.setAttemptRecovery(false);
        qpdf.processMemoryFile("book part", pdf.data(), pdf.size());
        QPDFPageDocumentHelper document(qpdf);
        document.pushInheritedAttributesToPage();
        const std::vector<QPDFPageObjectHelper> pages = document.getAllPages();
        if (pages.size() != names.size())
            throw Error(ErrorNumber::DeviceFault);
        PartWriter writer(part);
        for (const QPDFPageObjectHelper& page : pages)
            writer.addPage(QPDFPageObjectHelper(page).getObjectHandle());
        for (const std::string& name : names)
            part.names.push_back(name.empty() ? std::string() : pdfString(name));
    } catch (const Error&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw Error(ErrorNumber::OutOfStringSpace);
    } catch (const std::exception&) {
        throw Error(ErrorNumber::DeviceFault);
    }
    return part;
}

BookJoin::BookJoin(std::function<void(std::string_view)> write)
    : write_(std::move(write)), creationDate_(pdfDateNow()), nextObject_(kFirstPartObject),
      offsets_(kFirstPartObject, 0) {}

void BookJoin::place(std::uint32_t object, std::size_t at) {
    offsets_[object] = written_ + at;
}

void BookJoin::send(std::string& out) {
    write_(out);
    written_ += out.size();
    out.clear();
}

void BookJoin::writeEntry(std::string& out, const WaitingEntry& entry, std::uint32_t next) {
    place(entry.object, out.size());
    appendNumber(out, entry.object);
    out += " 0 obj\n<< /Title ";
    out += entry.title;
    out += " /Parent ";
    appendReference(out, kOutlines);
    if (entry.previous != 0) {
        out += " /Prev ";
        appendReference(out, entry.previous);
    }
    if (next != 0) {
        out += " /Next ";
        appendReference(out, next);
    }
    out += " /Dest [";
    appendReference(out, entry.page);
    out += " /XYZ null null 0] >>\nendobj\n";
}

void BookJoin::add(const BookPartObjects& part) {
    if (part.pages.empty())
        return;
    std::string out;
    if (written_ == 0)
        out += "%PDF-1.5\n%\xb5\xed\xae\xfb\n";
    const auto objects = static_cast<std::uint32_t>(part.starts.size());
    const auto pages = static_cast<std::uint32_t>(part.pages.size());
    const std::uint32_t base = nextObject_;
    const std::uint32_t node = base + objects;
    const std::uint32_t labels = node + 1;
    const std::uint32_t firstEntry = labels + 1;
    nextObject_ = firstEntry + pages;
    offsets_.resize(nextObject_, 0);

    // The part's objects, numbered after those before.
    std::size_t from = 0;
    std::uint32_t starting = 0;
    for (const BookPartObjects::Number& number : part.numbers) {
        out.append(part.text, from, number.at - from);
        from = number.at;
        if (starting < objects && part.starts[starting] == number.at)
            place(base + starting++, out.size());
        appendNumber(out,
                     number.object == BookPartObjects::kPagesNode ? node : base + number.object);
    }
    out.append(part.text, from);

    // The node of the page tree above them.
    place(node, out.size());
    appendNumber(out, node);
    out += " 0 obj\n<< /Type /Pages /Parent ";
    appendReference(out, kPagesRoot);
    out += " /Kids [";
    for (std::uint32_t page : part.pages) {
        appendReference(out, base + page);
        out += ' ';
    }
    out += "] /Count ";
    appendNumber(out, pages);
    out += " >>\nendobj\n";
    nodes_.push_back(node);

    // Their labels, a leaf of the book's tree of labels, and their outline entries.
    place(labels, out.size());
    appendNumber(out, labels);
    out += " 0 obj\n<< /Limits [";
    appendNumber(out, static_cast<std::uint64_t>(pages_));
    out += ' ';
    appendNumber(out, static_cast<std::uint64_t>(pages_) + pages - 1);
    out += "] /Nums [";
    std::vector<std::string> titles;
    for (std::uint32_t page = 0; page < pages; ++page) {
        titles.push_back(part.names[page].empty()
                             ? "(page " + std::to_string(pages_ + page + 1) + ")"
                             : part.names[page]);
        appendNumber(out, static_cast<std::uint64_t>(pages_) + page);
        out += " << /P ";
        out += titles.back();
        out += " >> ";
    }
    out += "] >>\nendobj\n";
    labelLeaves_.push_back(labels);

    for (std::uint32_t page = 0; page < pages; ++page) {
        const std::uint32_t entry = firstEntry + page;
        if (waiting_)
            writeEntry(out, entry_, entry);
        else
            firstEntry_ = entry;
        entry_ = {entry, base + part.pages[page], waiting_ ? entry_.object : 0,
                  std::move(titles[page])};
        waiting_ = true;
        lastEntry_ = entry;
    }
    pages_ += static_cast<int>(pages);
    send(out);
}

void BookJoin::finish() {
    std::string out;
    if (written_ == 0)
        out += "%PDF-1.5\n%\xb5\xed\xae\xfb\n";
    if (waiting_)
        writeEntry(out, entry_, 0);
    waiting_ = false;

    place(kPagesRoot, out.size());
    out += "1 0 obj\n<< /Type /Pages /Kids [";
    for (std::uint32_t node : nodes_) {
        appendReference(out, node);
        out += ' ';
    }
    out += "] /Count ";
    appendNumber(out, static_cast<std::uint64_t>(pages_));
    out += " >>\nendobj\n";

    place(kOutlines, out.size());
    out += "4 0 obj\n<< /Type /Outlines";
    if (pages_ > 0) {
        out += " /First ";
        appendReference(out, firstEntry_);
        out += " /Last ";
        appendReference(out, lastEntry_);
    }
    out += " /Count ";
    appendNumber(out, static_cast<std::uint64_t>(pages_));
    out += " >>\nendobj\n";

    place(kPageLabels, out.size());
    out += "5 0 obj\n<< /Kids [";
    for (std::uint32_t leaf : labelLeaves_) {
        appendReference(out, leaf);
        out += ' ';
    }
    out += "] >>\nendobj\n";

    place(kInfo, out.size());
    out += "3 0 obj\n<< /Producer ";
    out +=
        pdfString(std::string("cairo ") + cairo_version_string() + " (https://cairographics.org)");
    out += " /Title (DUPLORA figures) /Creator (duplora-export) /CreationDate (";
    out += creationDate_;
    out += ") >>\nendobj\n";

    place(kCatalog, out.size());
    out += "2 0 obj\n<< /Type /Catalog /Pages ";
    appendReference(out, kPagesRoot);
    out += " /Outlines ";
    appendReference(out, kOutlines);
    out += " /PageLabels ";
    appendReference(out, kPageLabels);
    out += " >>\nendobj\n";

    const std::uint64_t table = written_ + out.size();
    out += "xref\n0 ";
    appendNumber(out, offsets_.size());
    out += "\n0000000000 65535 f \n";
    for (std::size_t object = 1; object < offsets_.size(); ++object) {
        char line[24];
        std::snprintf(line, sizeof line, "%010llu 00000 n \n",
                      static_cast<unsigned long long>(offsets_[object]));
        out += line;
        // The table of a long book is written a piece at a time.
        if (out.size() >= (1 << 16))
            send(out);
    }
    out += "trailer\n<< /Size ";
    appendNumber(out, offsets_.size());
    out += " /Root ";
    appendReference(out, kCatalog);
    out += " /Info ";
    appendReference(out, kInfo);
    out += " >>\nstartxref\n";
    appendNumber(out, table);
    out += "\n%%EOF\n";
    send(out);
}

}  // namespace duplora
