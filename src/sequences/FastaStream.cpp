#include "sequences/FastaStream.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/Bases.h"
#include "core/Error.h"
#include "core/Sizes.h"
#include "sequences/FastaIndex.h"
#include "files/TextLineReader.h"

namespace duplora {
namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

// A printing character of ASCII, as isgraph in the C locale that htslib runs in.
bool isGraph(char character) {
    return character > ' ' && character < 127;
}

// The printing characters between two places, in a loop the compiler can vectorise.
std::int64_t graphCount(const char* from, const char* to) {
    std::int64_t count = 0;
    for (; from < to; ++from)
        count += static_cast<unsigned char>(*from) - 33u < 94u;
    return count;
}

// The pass as a machine fed a chunk at a time. A record not taken is passed over from ">"
// to ">" with memchr, and the lines before the positions taken are only counted, so that
// what comes before the bases costs little more than reading it.
class FastaPass {
public:
    FastaPass(const std::optional<std::string>& typed, std::int64_t takeBegin, std::int64_t takeEnd)
        : typed_(typed), takeBegin_(takeBegin), takeEnd_(takeEnd) {}

    // Reads the chunk; true once the record is complete.
    bool feed(const char* chunk, const char* end);
    // After the last chunk: the record, or the error of a file without it.
    StreamedRecord finish();
    bool complete() const { return complete_; }

private:
    enum class Place { LineStart, Header, Sequence, OtherRecord };

    const char* atLineStart(const char* at);
    const char* skipOtherRecord(const char* at, const char* chunk, const char* end) const;
    bool chunkRestIsCounted(const char* at, const char* end);
    void readSequence(const char* at, const char* stop);
    void headerComplete();
    std::int64_t stopPosition() const { return std::min(takeEnd_, record_.stretch.end); }

    const std::optional<std::string>& typed_;
    std::int64_t takeBegin_;
    std::int64_t takeEnd_;
    Place place_ = Place::LineStart;
    bool inTakenRecord_ = false;
    bool complete_ = false;
    // The last byte of the chunk before, for a ">" at the start of a chunk.
    char previous_ = '\n';
    StreamedRecord record_;
};

const char* FastaPass::atLineStart(const char* at) {
    if (*at != '>') {
        place_ = inTakenRecord_ ? Place::Sequence : Place::OtherRecord;
        return at;
    }
    // htslib leaves a record without a position out of its index, so the search goes on to
    // the next record, as through the index.
    if (inTakenRecord_ && record_.positions == 0)
        inTakenRecord_ = false;
    if (inTakenRecord_) {
        complete_ = true;
        return at;
    }
    record_.header.clear();
    place_ = Place::Header;
    return at + 1;
}

// Only a ">" at the start of a line ends the record.
const char* FastaPass::skipOtherRecord(const char* at, const char* chunk, const char* end) const {
    const char* mark = static_cast<const char*>(std::memchr(at, '>', end - at));
    while (mark && (mark == chunk ? previous_ : mark[-1]) != '\n')
        mark = static_cast<const char*>(std::memchr(mark + 1, '>', end - mark - 1));
    return mark;
}

// When the rest of the chunk lies before the positions taken and begins no record, counts
// its positions and says so.
bool FastaPass::chunkRestIsCounted(const char* at, const char* end) {
    if (record_.positions + (end - at) > std::min(takeBegin_, stopPosition()) ||
        std::memchr(at, '>', end - at))
        return false;
    record_.positions += graphCount(at, end);
    complete_ = record_.positions >= stopPosition();
    if (end[-1] == '\n')
        place_ = Place::LineStart;
    return true;
}

void FastaPass::readSequence(const char* at, const char* stop) {
    if (record_.positions + (stop - at) <= std::min(takeBegin_, stopPosition())) {
        record_.positions += graphCount(at, stop);
        complete_ = record_.positions >= stopPosition();
        return;
    }
    const std::int64_t stopAt = stopPosition();
    for (; at < stop; ++at) {
        if (!isGraph(*at))
            continue;
        if (record_.positions >= stopAt)
            break;
        if (record_.positions++ >= takeBegin_)
            if (char base = nucleotideBase(*at))
                record_.bases.push_back(base);
    }
    complete_ = record_.positions >= stopAt;
}

void FastaPass::headerComplete() {
    std::string& header = record_.header;
    if (!header.empty() && header.back() == '\r')
        header.pop_back();
    if (header.size() > kMaxTextLength)
        throw Error(ErrorNumber::IllegalFunctionCall);
    std::string name = fastaHeaderName(header);
    std::optional<RecordStretch> stretch;
    if (!typed_)
        stretch = RecordStretch{0, kToRecordEnd};
    else
        stretch = matchRecord(*typed_, {name});
    if (!stretch)
        return;
    if (stretch->begin < 0 || stretch->begin >= stretch->end)
        throw Error(ErrorNumber::FileNotFound);
    record_.stretch = *stretch;
    record_.name = std::move(name);
    inTakenRecord_ = true;
}

bool FastaPass::feed(const char* chunk, const char* end) {
    const char* at = chunk;
    while (at < end && !complete_) {
        if (place_ == Place::LineStart) {
            at = atLineStart(at);
            continue;
        }
        if (place_ == Place::OtherRecord) {
            const char* mark = skipOtherRecord(at, chunk, end);
            at = mark ? mark : end;
            if (mark)
                place_ = Place::LineStart;
            continue;
        }
        if (place_ == Place::Sequence && chunkRestIsCounted(at, end)) {
            at = end;
            continue;
        }
        auto* lineEnd = static_cast<const char*>(std::memchr(at, '\n', end - at));
        const char* stop = lineEnd ? lineEnd : end;
        if (place_ == Place::Header) {
            if (record_.header.size() + (stop - at) > kMaxTextLength + 1)
                throw Error(ErrorNumber::IllegalFunctionCall);
            record_.header.append(at, stop);
            if (lineEnd)
                headerComplete();
        } else {
            readSequence(at, stop);
            if (complete_)
                break;
        }
        at = stop;
        if (lineEnd) {
            ++at;
            place_ = Place::LineStart;
        }
    }
    previous_ = end[-1];
    return complete_;
}

StreamedRecord FastaPass::finish() {
    if (place_ == Place::Header)
        headerComplete();
    bool found = inTakenRecord_ && record_.positions > 0;
    if (!found && !typed_)
        throw Error(ErrorNumber::InputPastEndOfFile);
    if (!found || record_.positions <= record_.stretch.begin)
        throw Error(ErrorNumber::FileNotFound);
    return std::move(record_);
}

}  // namespace

StreamedRecord streamFastaRecord(ByteSource& source, const std::optional<std::string>& typed,
                                 std::int64_t takeBegin, std::int64_t takeEnd) {
    auto buffer = std::make_unique_for_overwrite<char[]>(kChunkBytes);
    FastaPass pass(typed, takeBegin, takeEnd);
    for (;;) {
        std::size_t count = source.read(buffer.get(), kChunkBytes);
        if (count == 0 || pass.feed(buffer.get(), buffer.get() + count))
            break;
    }
    return pass.finish();
}

}  // namespace duplora
