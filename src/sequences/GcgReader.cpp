/*
 * Turns the text of a GCG file into bases. skipHeader leaves the reader just past the divider
 * line, readSequenceLines gathers the remaining lines through appendBases, and sequenceWindow cuts
 * a short piece out of such a string. The header must be skipped first, since readSequenceLines
 * starts wherever the reader stands and would take the header's letters for bases.
 */
#include "sequences/GcgReader.h"

#include <cstddef>
#include <optional>

#include "core/Bases.h"
#include "core/Error.h"
#include "core/Sizes.h"
#include "files/TextLineReader.h"

namespace duplora {
namespace {

constexpr std::string_view kDivider = "..";

}  // namespace

bool endsWithDivider(std::string_view line) {
    std::size_t last = line.find_last_not_of(" \t");
    if (last == std::string_view::npos)
        return false;
    return line.substr(0, last + 1).ends_with(kDivider);
}

bool containsDivider(std::string_view line) {
    return line.find(kDivider) != std::string_view::npos;
}

std::string skipHeader(TextLineReader& reader) {
    // Only the number of the first line holding ".." is kept, so that memory stays small
    // when a whole file has to be read to learn that no line ends with "..".
    std::optional<long> firstContaining;
    std::string line;
    for (long index = 0; !reader.atEnd(); ++index) {
        reader.readLine(line);
        if (endsWithDivider(line))
            return line;
        if (!firstContaining && containsDivider(line))
            firstContaining = index;
    }
    if (!firstContaining)
        throw Error(ErrorNumber::InputPastEndOfFile);
    reader.restart();
    for (long index = 0; index <= *firstContaining; ++index)
        reader.readLine(line);
    return line;
}

void appendBases(std::string_view line, std::string& sequence) {
    for (char character : line) {
        // Ends this line only; readSequenceLines goes on with the next.
        if (character == '$' || character == '<' || character == '>')
            return;
        if (char base = gcgBase(character))
            appendHeldBase(sequence, base);
    }
}

std::string readSequenceLines(TextLineReader& reader) {
    std::string sequence;
    std::string line;
    // Reads before asking for the end, so that a file with nothing after its divider fails in
    // readLine instead of giving an empty sequence.
    do {
        reader.readLine(line);
        appendBases(line, sequence);
    } while (!reader.atEnd());
    return sequence;
}

std::string sequenceWindow(std::string_view sequence, int start) {
    if (start < 0)
        throw Error(ErrorNumber::IllegalFunctionCall);
    if (start == 0)
        start = 1;
    std::size_t index = static_cast<std::size_t>(start) - 1;
    if (index >= sequence.size())
        return std::string();
    // substr stops at the end: start 81 of 100 bases gives the last 20.
    return std::string(sequence.substr(index, kColumns));
}

}  // namespace duplora
