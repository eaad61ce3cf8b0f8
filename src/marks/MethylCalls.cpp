#include "marks/MethylCalls.h"

#include <algorithm>

#include "core/Bases.h"
#include "core/MessageText.h"

namespace duplora {
namespace {

struct CodeBase {
    std::string_view code;
    char base;
};

// The modification codes of the SAM tags MM and ML that modkit writes, with their base.
// clang-format off
constexpr CodeBase kCodeBases[] = {
    {"m", 'C'}, {"h", 'C'}, {"f", 'C'}, {"c", 'C'}, {"C", 'C'}, {"21839", 'C'},
    {"a", 'A'}, {"A", 'A'}, {"g", 'T'}, {"e", 'T'}, {"b", 'T'}, {"T", 'T'},
    {"o", 'G'}, {"G", 'G'},
};
// clang-format on

// The first base past the bases known, which the C of a CpG needs to be told.
long unknownAfter(const ReferenceBases& reference) {
    return reference.firstPosition + static_cast<long>(reference.bases.size());
}

}  // namespace

char ReferenceBases::at(long position) const {
    if (position < firstPosition || position - firstPosition >= static_cast<long>(bases.size()))
        return 0;
    return bases[static_cast<std::size_t>(position - firstPosition)];
}

char modifiedBase(std::string_view code) {
    for (const CodeBase& known : kCodeBases)
        if (known.code == code)
            return known.base;
    return 0;
}

void placeMethylCall(const MarkedStretch& stretch, std::string_view code,
                     const ReferenceBases& reference, MarkedRows& rows, MarksCount& count) {
    // Only the bases the reference knows are looked at, however long the line's stretch.
    const long knownFirst = std::max(stretch.firstPosition, reference.firstPosition);
    const long knownLast = std::min(stretch.lastPosition, unknownAfter(reference) - 1);
    if (stretch.strands != MarkStrands::Both) {
        const char base = modifiedBase(code);
        const char expected = stretch.strands == MarkStrands::Forward ? base : complementBase(base);
        for (long position = knownFirst; expected != 0 && position <= knownLast; ++position) {
            ++count.callsChecked;
            if (reference.at(position) != expected)
                ++count.offModifiedBase;
        }
        rows.place(stretch, count);
        return;
    }

    // The C of a CpG needs the base after it known, or the record known to end.
    const long dotLast =
        reference.endsRecord ? knownLast : std::min(knownLast, unknownAfter(reference) - 2);
    for (long position = knownFirst; position <= dotLast; ++position)
        if (reference.at(position) != 'C' || reference.at(position + 1) != 'G')
            throw BadMarksLine{"strand '.' at a base that is not the C of a CpG"};
    MarkedStretch forward = stretch;
    forward.strands = MarkStrands::Forward;
    rows.place(forward, count);
    MarkedStretch reverse = stretch;
    reverse.strands = MarkStrands::Reverse;
    ++reverse.firstPosition;
    ++reverse.lastPosition;
    rows.place(reverse, count);
}

std::optional<std::string> callBasesMismatch(const MarksCount& count, std::string_view code) {
    if (count.offModifiedBase * 10 <= count.callsChecked)
        return std::nullopt;
    std::string onBase;
    if (const char base = modifiedBase(code))
        onBase =
            std::string(" (") + base + " on the + strand, " + complementBase(base) + " on the -)";
    return std::to_string(count.offModifiedBase) + " of its " + std::to_string(count.callsChecked) +
           " calls of code " + escapedText(code) +
           " in the window are on a base that is not the "
           "modified base" +
           onBase +
           ": the reference, the record name or the coordinates (0- "
           "or 1-based) do not match the calls";
}

}  // namespace duplora
