/*
 * Turns letters read from sequence files into the upper-case bases the program keeps, and finds
 * their complements. One pair table decides both what counts as a nucleotide letter and what it
 * pairs with, so a change to it affects reading, checking and complementing together.
 */
#include "core/Bases.h"

#include "core/Error.h"
#include "core/Sizes.h"

namespace duplora {
namespace {

// A nucleotide letter, upper-case, and the letter of the base it pairs with.
struct BasePair {
    char base;
    char complement;
};
// A pairs with T, not U, so complementing U twice gives T.
constexpr BasePair kBasePairs[] = {
    {'A', 'T'}, {'C', 'G'}, {'G', 'C'}, {'T', 'A'}, {'U', 'A'}, {'R', 'Y'}, {'Y', 'R'}, {'K', 'M'},
    {'M', 'K'}, {'B', 'V'}, {'V', 'B'}, {'D', 'H'}, {'H', 'D'}, {'N', 'N'}, {'S', 'S'}, {'W', 'W'},
};

// The lookup is case-sensitive: callers upper-case first, and complementBase gives 0 for a
// lower-case letter.
const BasePair* pairOf(char upper) {
    for (const BasePair& pair : kBasePairs)
        if (pair.base == upper)
            return &pair;
    return nullptr;
}

char upper(char character) {
    return character >= 'a' && character <= 'z' ? static_cast<char>(character - 'a' + 'A')
                                                : character;
}

}  // namespace

char nucleotideBase(char character) {
    const char letter = upper(character);
    // Masking tools write X for a base they hide; seqret reads it as N.
    if (letter == 'X')
        return 'N';
    if (!pairOf(letter))
        return 0;
    return letter == 'U' ? 'T' : letter;
}

char gcgBase(char character) {
    const char letter = upper(character);
    return letter == 'A' || letter == 'C' || letter == 'G' || letter == 'T' ? letter : 0;
}

char complementBase(char base) {
    const BasePair* pair = pairOf(base);
    return pair ? pair->complement : 0;
}

// X fails here although nucleotideBase accepts it, because the table has no X. Empty text passes.
bool holdsOnlyBaseLetters(std::string_view text) {
    for (char character : text)
        if (character != ' ' && !pairOf(upper(character)))
            return false;
    return true;
}

void appendHeldBase(std::string& sequence, char base) {
    // Tested before the append: the 32767th base still goes in, the next one throws and leaves the
    // sequence unchanged.
    if (sequence.size() >= kMaxTextLength)
        throw Error(ErrorNumber::IllegalFunctionCall);
    sequence.push_back(base);
}

}  // namespace duplora
