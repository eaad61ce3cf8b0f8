/*
 * Joins PDFs written by cairo into one book with an outline and page labels, sending it out piece
 * by piece. bookPartObjects reads one PDF through PartPdf and has PartWriter copy the objects its
 * pages reach, leaving a gap wherever an object number belongs. BookJoin::add fills the gaps with
 * numbers that follow those already given and adds a page tree node, labels and outline entries
 * for the part; finish writes the objects with fixed numbers and the cross-reference table. Parts
 * are added in page order and finish comes last. The count of bytes sent and the table of offsets
 * tie the calls together.
 */
#include "figure/BookJoin.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <map>
#include <new>
#include <optional>
#include <utility>

#include <cairo.h>

#include "core/Error.h"

namespace duplora {
namespace {

// The objects the book's end holds, numbered first so that the parts may point at the page
// tree's root before it is written.
constexpr std::uint32_t kPagesRoot = 1;
// These numbers are also spelled out as text in finish(), as in "2 0 obj", so the two have to
// change together.
constexpr std::uint32_t kCatalog = 2;
constexpr std::uint32_t kInfo = 3;
constexpr std::uint32_t kOutlines = 4;
constexpr std::uint32_t kPageLabels = 5;
// Also the first size of the offset table: places 0 to 5 exist before a part is added, with place
// 0 for the free entry every such table starts with.
constexpr std::uint32_t kFirstPartObject = 6;

// The largest 64-bit number has 20 digits, so the buffer cannot run short. Nothing ends the digits
// with a zero byte; the end pointer bounds them.
void appendNumber(std::string& out, std::uint64_t number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, end);
}

// A part cairo wrote that cannot be read as cairo writes.
[[noreturn]] void unreadablePart() {
    throw Error(ErrorNumber::DeviceFault);
}

bool isWhite(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool isDelimiter(char c) {
    return std::string_view("()<>[]{}/%").find(c) != std::string_view::npos;
}

// One token of PDF's syntax in an object's text.
struct Token {
    // Open and Close stand for both arrays and dictionaries, so code that only follows nesting can
    // treat them alike. A reference such as "7 0 R" is no token of its own but three, put together
    // by PartPdf::reference.
    enum class Kind { End, Number, Name, Text, Open, Close, Keyword } kind = Kind::End;
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The tokens of an object's text, comments and white space between them skipped. Strings
// are single tokens, so that what they hold is never taken for a reference.
class Tokens {
public:
    // Holds just a view and a position, so a copy is a cheap way to look ahead: read from the
    // copy, and assign it back only if what follows fits.
    explicit Tokens(std::string_view text, std::size_t at = 0) : text_(text), at_(at) {}

    Token next() {
        skipSpace();
        Token token;
        token.begin = at_;
        if (at_ >= text_.size())
            return token;
        const char c = text_[at_];
        if (c == '(') {
            token.kind = Token::Kind::Text;
            literalString();
        } else if (c == '<' && at_ + 1 < text_.size() && text_[at_ + 1] == '<') {
            token.kind = Token::Kind::Open;
            at_ += 2;
        } else if (c == '>' && at_ + 1 < text_.size() && text_[at_ + 1] == '>') {
            token.kind = Token::Kind::Close;
            at_ += 2;
        } else if (c == '<') {
            token.kind = Token::Kind::Text;
            const std::size_t close = text_.find('>', at_);
            if (close == std::string_view::npos)
                unreadablePart();
            at_ = close + 1;
        } else if (c == '[') {
            token.kind = Token::Kind::Open;
            ++at_;
        } else if (c == ']') {
            token.kind = Token::Kind::Close;
            ++at_;
        } else if (c == '/') {
            // The slash is part of the token, which is why keys are looked up as "/Type" and not
            // "Type".
            token.kind = Token::Kind::Name;
            ++at_;
            regular();
        } else if (c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9')) {
            // Chosen by the first character alone; whether it is a whole number is checked by
            // wholeNumber where one is needed.
            token.kind = Token::Kind::Number;
            regular();
        } else if (isDelimiter(c)) {
            // What is left here are delimiters that cannot start a value, such as a lone ")" or
            // ">".
            unreadablePart();
        } else {
            token.kind = Token::Kind::Keyword;
            regular();
        }
        token.end = at_;
        return token;
    }

    std::size_t at() const { return at_; }

private:
    void skipSpace() {
        while (at_ < text_.size()) {
            if (isWhite(text_[at_])) {
                ++at_;
            } else if (text_[at_] == '%') {
                while (at_ < text_.size() && text_[at_] != '\n' && text_[at_] != '\r')
                    ++at_;
            } else {
                return;
            }
        }
    }
    void regular() {
        while (at_ < text_.size() && !isWhite(text_[at_]) && !isDelimiter(text_[at_]))
            ++at_;
    }
    // Starts on the opening parenthesis, which makes the depth 1. Balanced parentheses inside need
    // no escape, and a backslash hides the character after it: in "(a\)b(c))" the escaped one is
    // passed over, the depth goes to 2 at "(c", and the last parenthesis brings it to 0.
    void literalString() {
        int depth = 0;
        for (; at_ < text_.size(); ++at_) {
            const char c = text_[at_];
            if (c == '\\') {
                ++at_;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')' && --depth == 0) {
                ++at_;
                return;
            }
        }
        unreadablePart();
    }

    std::string_view text_;
    std::size_t at_;
};

// Takes digits only and all of them, so an empty text, a sign, a fraction or a number past 32 bits
// makes the part unreadable.
std::uint32_t wholeNumber(std::string_view text) {
    std::uint32_t number = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (failure != std::errc() || end != text.data() + text.size())
        unreadablePart();
    return number;
}

// The objects of a PDF as cairo writes it: a cross-reference table of one section, objects
// of generation 0, each page with its own media box and resources. Every value is read as
// PDF's syntax has it; only references and the page tree are looked into.
class PartPdf {
public:
    explicit PartPdf(std::string_view pdf) : pdf_(pdf) {
        // The last "startxref" is the one that counts, and the number after its 9 letters is where
        // the table begins.
        const std::size_t mark = pdf.rfind("startxref");
        if (mark == std::string_view::npos)
            unreadablePart();
        Tokens tokens(pdf, mark + 9);
        Tokens entries(pdf, wholeNumber(text(tokens.next())));
        if (text(entries.next()) != "xref")
            unreadablePart();
        const std::uint32_t first = wholeNumber(text(entries.next()));
        const std::uint32_t count = wholeNumber(text(entries.next()));
        // Indexed by object number; 0 marks a free or unlisted object, which works because the
        // file's header stands at offset 0.
        offsets_.assign(std::size_t(first) + count, 0);
        for (std::uint32_t object = first; object < first + count; ++object) {
            // An entry is three tokens: offset, generation and "n" for used or "f" for free. The
            // offset is read as a number only for used ones, so "0000000015" with "n" gives 15.
            const std::string_view offset = text(entries.next());
            entries.next();
            if (text(entries.next()) == "n")
                offsets_[object] = wholeNumber(offset);
        }
        // The trailer has to follow the first section directly, so a table of several sections is
        // refused. The position kept is just past the keyword, where value() expects the
        // dictionary to open.
        if (text(entries.next()) != "trailer")
            unreadablePart();
        trailerAt_ = entries.at();
    }

    std::string_view text(const Token& token) const {
        return pdf_.substr(token.begin, token.end - token.begin);
    }
    std::string_view bytes() const { return pdf_; }
    std::size_t trailerAt() const { return trailerAt_; }

    // Where the object starts ("N 0 obj") and where its value does.
    std::size_t objectAt(std::uint32_t object) const {
        if (object >= offsets_.size() || offsets_[object] == 0 || offsets_[object] >= pdf_.size())
            unreadablePart();
        return offsets_[object];
    }
    // Compares the object's own header with the number asked for, so a wrong offset in the table
    // is noticed before its bytes are used.
    std::size_t valueAt(std::uint32_t object) const {
        Tokens tokens(pdf_, objectAt(object));
        if (wholeNumber(text(tokens.next())) != object || text(tokens.next()) != "0" ||
            text(tokens.next()) != "obj")
            unreadablePart();
        return tokens.at();
    }

    // Whether the token starts a reference "N 0 R", which it then reads whole.
    bool reference(Tokens& tokens, const Token& token, std::uint32_t& object) const {
        if (token.kind != Token::Kind::Number)
            return false;
        // Looks ahead on a copy, and the caller's tokens move only when all three fit. In "[0 0
        // 595 842]" the first 0 is followed by 0 and 595, not R, so it stays a plain number and
        // the next one is read in its turn.
        Tokens ahead = tokens;
        const Token generation = ahead.next();
        const Token r = ahead.next();
        if (generation.kind != Token::Kind::Number || r.kind != Token::Kind::Keyword ||
            text(r) != "R")
            return false;
        if (text(generation) != "0")
            unreadablePart();
        object = wholeNumber(text(token));
        tokens = ahead;
        return true;
    }

    // Reads one value whose first token is `token`.
    void skipValue(Tokens& tokens, const Token& token) const {
        std::uint32_t object = 0;
        if (token.kind == Token::Kind::End || token.kind == Token::Kind::Close)
            unreadablePart();
        // Keys inside a dictionary are passed over like values, since only the nesting matters
        // here. A missing close ends in the failure above, as the inner call meets the end of the
        // text.
        if (token.kind == Token::Kind::Open) {
            for (Token inner = tokens.next(); inner.kind != Token::Kind::Close;
                 inner = tokens.next())
                skipValue(tokens, inner);
            return;
        }
        reference(tokens, token, object);
    }

    // The value of the key at the top of the dictionary at `at`: where it begins and ends;
    // nothing when the dictionary has no such key.
    std::optional<std::pair<std::size_t, std::size_t>> value(std::size_t at,
                                                             std::string_view key) const {
        Tokens tokens(pdf_, at);
        const Token open = tokens.next();
        if (open.kind != Token::Kind::Open || text(open) != "<<")
            unreadablePart();
        // Each value is skipped whole, so a key of the same name inside a nested dictionary is not
        // found. The range ends after the "R" of a reference.
        for (Token name = tokens.next(); name.kind != Token::Kind::Close; name = tokens.next()) {
            if (name.kind != Token::Kind::Name)
                unreadablePart();
            const Token first = tokens.next();
            skipValue(tokens, first);
            if (text(name) == key)
                return std::pair{first.begin, tokens.at()};
        }
        return std::nullopt;
    }

    // The objects the value of the key refers to, in order.
    std::vector<std::uint32_t> references(std::size_t at, std::string_view key) const {
        std::vector<std::uint32_t> found;
        const auto range = value(at, key);
        if (!range)
            return found;
        // The text is cut off at the value's end but not at its start, which keeps positions
        // counted from the start of the PDF. References nested in arrays or dictionaries inside
        // the value are found too.
        Tokens tokens(pdf_.substr(0, range->second), range->first);
        for (Token token = tokens.next(); token.kind != Token::Kind::End; token = tokens.next()) {
            std::uint32_t object = 0;
            if (reference(tokens, token, object))
                found.push_back(object);
        }
        return found;
    }
    std::uint32_t oneReference(std::size_t at, std::string_view key) const {
        const std::vector<std::uint32_t> found = references(at, key);
        if (found.size() != 1)
            unreadablePart();
        return found.front();
    }

    // Whether the dictionary at `at` is of the type.
    bool isType(std::size_t at, std::string_view type) const {
        const auto range = value(at, "/Type");
        return range && pdf_.substr(range->first, range->second - range->first) == type;
    }

private:
    std::string_view pdf_;
    std::vector<std::size_t> offsets_;
    std::size_t trailerAt_ = 0;
};

// Writes a part's objects out again, each numbered by the order the pages reach it, the
// references to the part's page tree pointing at the book's node above the part's pages.
class PartWriter {
public:
    PartWriter(const PartPdf& pdf, BookPartObjects& part, std::vector<std::uint32_t> nodes,
               std::uint32_t catalog)
        : pdf_(pdf), part_(part), nodes_(std::move(nodes)), catalog_(catalog) {}

    void addPage(std::uint32_t page) {
        const std::size_t at = pdf_.valueAt(page);
        // A page may inherit its media box and resources from the nodes above it. Those nodes are
        // not copied, so a page that relies on them would lose both; it is refused.
        if (!pdf_.isType(at, "/Page") || !pdf_.value(at, "/MediaBox") ||
            !pdf_.value(at, "/Resources"))
            unreadablePart();
        part_.pages.push_back(index(page));
        // Writing an object may put more objects in the queue, and the loop goes on until none is
        // left. An object shared with an earlier page, such as a font, is already numbered and is
        // not written again.
        while (written_ < waiting_.size())
            write(waiting_[written_++]);
    }

private:
    // Gives an object its index in the order first met and queues it on that first meeting.
    // References to the old page tree all become the marker for the book's new node. The catalog
    // is not copied, so a reference to it cannot be kept.
    std::uint32_t index(std::uint32_t object) {
        if (object == catalog_)
            unreadablePart();
        for (std::uint32_t node : nodes_)
            if (node == object)
                return BookPartObjects::kPagesNode;
        auto [known, added] = indices_.emplace(object, static_cast<std::uint32_t>(waiting_.size()));
        if (added)
            waiting_.push_back(object);
        return known->second;
    }

    // Marks the current end of the text as a gap where a number goes. The digits are left out
    // until add() knows which numbers are free, so the text itself never needs changing.
    void number(std::uint32_t object) { part_.numbers.push_back({part_.text.size(), object}); }

    // The object's text from its value to "endobj", its references renumbered; a stream's
    // bytes as they are.
    void write(std::uint32_t object) {
        const std::string_view bytes = pdf_.bytes();
        const std::size_t at = pdf_.valueAt(object);
        std::string& text = part_.text;
        part_.starts.push_back(text.size());
        // The object's own number is the first gap after its start, at the same position. add()
        // relies on this to tell where an object begins.
        number(static_cast<std::uint32_t>(part_.starts.size() - 1));
        text += " 0 obj\n";
        Tokens tokens(bytes, at);
        // The first byte not copied yet. Bytes are copied in runs between references rather than
        // token by token, which keeps spacing and strings as they were.
        std::size_t from = at;
        const Token first = tokens.next();
        // The value, then "endobj" or a stream's bytes.
        copyValue(tokens, first, from);
        // Read on a copy, so that for an object without a stream the copying below stops at the
        // end of the value.
        Tokens after = tokens;
        const Token keyword = after.next();
        if (pdf_.text(keyword) == "stream") {
            // The keyword is followed by a line feed, or a carriage return and a line feed; the
            // data starts right after. A lone carriage return is refused, as it could not be told
            // from data.
            std::size_t data = after.at();
            if (data < bytes.size() && bytes[data] == '\r')
                ++data;
            if (data >= bytes.size() || bytes[data] != '\n')
                unreadablePart();
            ++data;
            const std::size_t length = streamLength(at);
            if (data + length > bytes.size())
                unreadablePart();
            // Stream data may hold any bytes, even the word "endstream", so its end comes from the
            // length and the keyword is then expected there as a check.
            Tokens end(bytes, data + length);
            if (pdf_.text(end.next()) != "endstream")
                unreadablePart();
            text.append(bytes, from, data + length - from);
            text += "\nendstream\nendobj\n";
            return;
        }
        if (pdf_.text(keyword) != "endobj")
            unreadablePart();
        text.append(bytes, from, tokens.at() - from);
        text += "\nendobj\n";
    }

    // Copies the value whose first token is `token` up to its end, from `from` on, writing
    // each reference's number as a place to number.
    void copyValue(Tokens& tokens, const Token& token, std::size_t& from) {
        if (token.kind == Token::Kind::End || token.kind == Token::Kind::Close)
            unreadablePart();
        if (token.kind == Token::Kind::Open) {
            for (Token inner = tokens.next(); inner.kind != Token::Kind::Close;
                 inner = tokens.next())
                copyValue(tokens, inner, from);
            return;
        }
        std::uint32_t object = 0;
        if (!pdf_.reference(tokens, token, object))
            return;
        // Copies what lies before the reference and leaves a gap for its number: "/Font 7 0 R"
        // becomes "/Font ", the gap and " 0 R". Copying then resumes after the old "R".
        part_.text.append(pdf_.bytes(), from, token.begin - from);
        number(index(object));
        part_.text += " 0 R";
        from = tokens.at();
    }

    // The length may stand in the dictionary or in an object of its own. In the second case it is
    // only read here; copyValue has already queued that object, so it reaches the book as well.
    std::size_t streamLength(std::size_t dictionaryAt) const {
        const auto range = pdf_.value(dictionaryAt, "/Length");
        if (!range)
            unreadablePart();
        Tokens tokens(pdf_.bytes().substr(0, range->second), range->first);
        const Token token = tokens.next();
        std::uint32_t object = 0;
        if (!pdf_.reference(tokens, token, object))
            return wholeNumber(pdf_.text(token));
        Tokens value(pdf_.bytes(), pdf_.valueAt(object));
        return wholeNumber(pdf_.text(value.next()));
    }

    const PartPdf& pdf_;
    BookPartObjects& part_;
    std::vector<std::uint32_t> nodes_;
    std::uint32_t catalog_;
    // From an object's number in the part to its index; waiting_ is the way back. Objects are
    // written in index order, so index, place in waiting_ and place in part_.starts agree.
    std::map<std::uint32_t, std::uint32_t> indices_;
    std::vector<std::uint32_t> waiting_;
    std::size_t written_ = 0;
};

// The pages of the page tree's node, in order, and the nodes on the way.
void treePages(const PartPdf& pdf, std::uint32_t node, std::vector<std::uint32_t>& pages,
               std::vector<std::uint32_t>& nodes, int depth) {
    // Ends the descent when a node is its own descendant, which would otherwise recurse without
    // end.
    if (depth > 32)
        unreadablePart();
    nodes.push_back(node);
    for (std::uint32_t kid : pdf.references(pdf.valueAt(node), "/Kids")) {
        if (pdf.isType(pdf.valueAt(kid), "/Pages"))
            treePages(pdf, kid, pages, nodes, depth + 1);
        else
            pages.push_back(kid);
    }
}

// A name as a PDF text string: PDFDocEncoding's printable ASCII where it is only that, else
// UTF-16 (big-endian, with its byte order mark) in hexadecimal; a byte that is no UTF-8 is
// U+FFFD.
std::string pdfString(const std::string& utf8) {
    bool ascii = true;
    for (unsigned char c : utf8)
        ascii = ascii && c >= 0x20 && c < 0x7f;
    std::string out;
    if (ascii) {
        out += '(';
        for (char c : utf8) {
            // Parentheses and backslashes have meaning inside a PDF string, so each gets a
            // backslash before it.
            if (c == '(' || c == ')' || c == '\\')
                out += '\\';
            out += c;
        }
        out += ')';
        return out;
    }
    static const char kHex[] = "0123456789ABCDEF";
    // One UTF-16 unit as four hexadecimal digits, the highest first.
    auto unit = [&](std::uint32_t value) {
        for (int shift = 12; shift >= 0; shift -= 4)
            out += kHex[(value >> shift) & 0xf];
    };
    out += "<FEFF";
    for (std::size_t at = 0; at < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        // The top bits of the first byte give the length of the sequence; 0 stands for a byte that
        // cannot start one. For "é", bytes C3 A9, the length is 2 and the point becomes (3 << 6) |
        // 0x29 = 0xE9, written as 00E9.
        const int length = lead < 0x80         ? 1
                           : (lead >> 5) == 6  ? 2
                           : (lead >> 4) == 14 ? 3
                           : (lead >> 3) == 30 ? 4
                                               : 0;
        std::uint32_t point = length == 1   ? lead
                              : length == 2 ? lead & 0x1f
                              : length == 3 ? lead & 0x0f
                                            : lead & 0x07;
        bool valid = length > 0 && at + length <= utf8.size();
        for (int next = 1; valid && next < length; ++next) {
            const auto c = static_cast<unsigned char>(utf8[at + next]);
            valid = (c >> 6) == 2;
            point = (point << 6) | (c & 0x3f);
        }
        // The smallest point that needs each length, indexed by length. A lower one was encoded
        // with more bytes than it needs and is refused, as are surrogates and points past the end
        // of Unicode.
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && point >= least[length] && point <= 0x10ffff &&
                (point < 0xd800 || point > 0xdfff);
        if (!valid) {
            unit(0xfffd);
            // Moves on by one byte only, so that a good character after a broken start is still
            // read.
            ++at;
            continue;
        }
        // Points past 16 bits take a pair of units: for U+1F600 the rest is 0xF600, its upper bits
        // 0x3D give D83D and its lower ten bits 0x200 give DE00.
        if (point >= 0x10000) {
            unit(0xd800 + ((point - 0x10000) >> 10));
            unit(0xdc00 + ((point - 0x10000) & 0x3ff));
        } else {
            unit(point);
        }
        at += length;
    }
    out += '>';
    return out;
}

// Now as the PDF's dates are written, in universal time.
std::string pdfDateNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    // With a year of four digits this makes 17 characters, which fit the buffer with room for the
    // ending zero.
    const std::size_t length = std::strftime(text, sizeof text, "D:%Y%m%d%H%M%SZ", &parts);
    return std::string(text, length);
}

void appendReference(std::string& out, std::uint32_t object) {
    appendNumber(out, object);
    out += " 0 R";
}

}  // namespace

// Needs one name for each page, in page order; an empty one means the page has none. It works on
// its arguments alone and knows nothing of the book, so the result carries indices and gaps
// instead of final numbers.
BookPartObjects bookPartObjects(std::string_view pdf, const std::vector<std::string>& names) {
    BookPartObjects part;
    try {
        const PartPdf read(pdf);
        const std::uint32_t catalog = read.oneReference(read.trailerAt(), "/Root");
        std::vector<std::uint32_t> pages;
        std::vector<std::uint32_t> nodes;
        treePages(read, read.oneReference(read.valueAt(catalog), "/Pages"), pages, nodes, 0);
        if (pages.size() != names.size())
            unreadablePart();
        // One writer serves all the pages, so that objects they share are copied once for the
        // part.
        PartWriter writer(read, part, nodes, catalog);
        for (std::uint32_t page : pages)
            writer.addPage(page);
        // An empty name is passed on empty, because its replacement holds the page's number in the
        // book, which is known only in add().
        for (const std::string& name : names)
            part.names.push_back(name.empty() ? std::string() : pdfString(name));
    } catch (const std::bad_alloc&) {
        throw Error(ErrorNumber::OutOfStringSpace);
    }
    return part;
}

BookJoin::BookJoin(std::function<void(std::string_view)> write)
    : write_(std::move(write)), creationDate_(pdfDateNow()), nextObject_(kFirstPartObject),
      offsets_(kFirstPartObject, 0) {}

// Takes a position in text that has not been sent yet and notes it as a position in the whole
// file. It has to be called before the object's number is appended, and offsets_ must already
// reach that number.
void BookJoin::place(std::uint32_t object, std::size_t at) {
    offsets_[object] = written_ + at;
}

// The counter moves on as the text is emptied, so positions in the next text keep counting from
// the right place.
void BookJoin::send(std::string& out) {
    write_(out);
    written_ += out.size();
    out.clear();
}

// The title is already a finished PDF string with its delimiters. 0 stands for no neighbour, as no
// real object has that number. The nulls and the 0 in the destination leave the viewer's position
// and zoom as they are.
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
    // The second line is a comment of bytes above 127, which tells programs that handle the file
    // that it is binary.
    if (written_ == 0)
        out += "%PDF-1.5\n%\xb5\xed\xae\xfb\n";
    // The numbers are dealt out as one block: the part's objects, its page tree node, its labels,
    // then an outline entry for each page. With 6 as the next number, 10 objects and 2 pages,
    // these are 6 to 15, 16, 17, and 18 to 19, and the next part starts at 20.
    const auto objects = static_cast<std::uint32_t>(part.starts.size());
    const auto pages = static_cast<std::uint32_t>(part.pages.size());
    const std::uint32_t base = nextObject_;
    const std::uint32_t node = base + objects;
    const std::uint32_t labels = node + 1;
    const std::uint32_t firstEntry = labels + 1;
    nextObject_ = firstEntry + pages;
    // Has to come before the first place() call, which writes into the table at these numbers.
    offsets_.resize(nextObject_, 0);

    // The part's objects, numbered after those before.
    std::size_t from = 0;
    std::uint32_t starting = 0;
    // The gaps were recorded while the text grew, so they come in ascending order and one pass
    // fills them.
    for (const BookPartObjects::Number& number : part.numbers) {
        out.append(part.text, from, number.at - from);
        from = number.at;
        // A gap at the start of an object is that object's own number, so its offset is noted just
        // before the digits go in.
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
    // Label ranges count pages from 0: after 5 earlier pages, a part of 3 covers 5 to 7.
    appendNumber(out, static_cast<std::uint64_t>(pages_));
    out += ' ';
    appendNumber(out, static_cast<std::uint64_t>(pages_) + pages - 1);
    out += "] /Nums [";
    std::vector<std::string> titles;
    for (std::uint32_t page = 0; page < pages; ++page) {
        // The replacement counts from 1, so the page at index 5 is called "page 6". Its
        // parentheses make it a PDF string like the names.
        titles.push_back(part.names[page].empty()
                             ? "(page " + std::to_string(pages_ + page + 1) + ")"
                             : part.names[page]);
        appendNumber(out, static_cast<std::uint64_t>(pages_) + page);
        // A prefix without a numbering style, so the label is the title alone.
        out += " << /P ";
        out += titles.back();
        out += " >> ";
    }
    out += "] >>\nendobj\n";
    labelLeaves_.push_back(labels);

    for (std::uint32_t page = 0; page < pages; ++page) {
        const std::uint32_t entry = firstEntry + page;
        // An entry names the one after it, which may belong to a part not added yet. The latest
        // entry is therefore held back and written once its successor has a number; the first of
        // the book is remembered for the outline's root.
        if (waiting_)
            writeEntry(out, entry_, entry);
        else
            firstEntry_ = entry;
        // The new value is built before it is assigned, so the object read from entry_ is still
        // the previous entry's. The title may be moved from, as the labels are already written.
        entry_ = {entry, base + part.pages[page], waiting_ ? entry_.object : 0,
                  std::move(titles[page])};
        waiting_ = true;
        lastEntry_ = entry;
    }
    // Raised only now, since the labels above count from the pages of the earlier parts.
    pages_ += static_cast<int>(pages);
    send(out);
}

void BookJoin::finish() {
    std::string out;
    if (written_ == 0)
        out += "%PDF-1.5\n%\xb5\xed\xae\xfb\n";
    // The last entry has no successor, and nothing else would write it.
    if (waiting_)
        writeEntry(out, entry_, 0);
    waiting_ = false;

    // The objects with fixed numbers may come in this order, and at the end of the file, because
    // the table locates each of them.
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
    // A book without pages has no entries to point at, so both references are left out.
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

    // Taken before "xref" is appended and kept, because the sends in the loop below empty the text
    // and move the counter.
    const std::uint64_t table = written_ + out.size();
    out += "xref\n0 ";
    appendNumber(out, offsets_.size());
    out += "\n0000000000 65535 f \n";
    for (std::size_t object = 1; object < offsets_.size(); ++object) {
        char line[24];
        // Every entry has to be exactly 20 bytes, the space before the line feed included, since
        // readers find an entry by multiplying: 10 digits, a space, 5 digits, a space, the letter,
        // a space and the line feed.
        std::snprintf(line, sizeof line, "%010llu 00000 n \n",
                      static_cast<unsigned long long>(offsets_[object]));
        out += line;
        // The table of a long book is written a piece at a time.
        if (out.size() >= (1 << 16))
            send(out);
    }
    out += "trailer\n<< /Size ";
    // The size is one more than the highest object number, which is the length of the table with
    // its entry 0.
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
