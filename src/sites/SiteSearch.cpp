#include "sites/SiteSearch.h"

#include <algorithm>
#include <array>

namespace duplora {
namespace {

constexpr std::uint8_t kA = 1, kC = 2, kG = 4, kT = 8;

struct IupacLetter {
    char letter;
    std::uint8_t bases;
};

// The nucleotide letters of IUPAC-IUB (Nomenclature Committee, 1985).
// clang-format off
constexpr IupacLetter kIupacLetters[] = {
    {'A', kA},           {'C', kC},           {'G', kG},           {'T', kT},
    {'R', kA | kG},      {'Y', kC | kT},      {'S', kC | kG},      {'W', kA | kT},
    {'K', kG | kT},      {'M', kA | kC},      {'B', kC | kG | kT}, {'D', kA | kG | kT},
    {'H', kA | kC | kT}, {'V', kA | kC | kG}, {'N', kA | kC | kG | kT},
};
// clang-format on

// The complement of a set: A with T, C with G.
std::uint8_t complementSet(std::uint8_t bases) {
    return static_cast<std::uint8_t>(((bases & kA) ? kT : 0) | ((bases & kT) ? kA : 0) |
                                     ((bases & kC) ? kG : 0) | ((bases & kG) ? kC : 0));
}

// The starts of every place the pattern (base sets, 5' to 3' left to right) reads in the
// sequence, rising. The bits of the pattern's letters that each of the 16 sequence letters
// fits are shifted along the sequence together (Baeza-Yates and Gonnet's shift-and), so a
// long pattern costs its length over 64 per base, never its length per place tried.
std::vector<std::size_t> patternStarts(const std::vector<std::uint8_t>& sequence,
                                       const std::vector<std::uint8_t>& pattern) {
    const std::size_t length = pattern.size();
    const std::size_t words = (length + 63) / 64;
    // fits[set * words + word]: bit j when a sequence letter of those bases fits letter j of
    // the pattern, every base it stands for allowed there (none for a letter of no base).
    std::vector<std::uint64_t> fits(16 * words, 0);
    for (unsigned set = 1; set < 16; ++set)
        for (std::size_t letter = 0; letter < length; ++letter)
            if ((set & ~static_cast<unsigned>(pattern[letter])) == 0)
                fits[set * words + letter / 64] |= std::uint64_t{1} << (letter % 64);
    const std::uint64_t lastBit = std::uint64_t{1} << ((length - 1) % 64);
    std::vector<std::uint64_t> state(words, 0);
    // The words below this may hold bits, the rest are 0: a prefix that reads grows by one
    // base a step, and in most sequences dies within a few, so a long pattern is mostly
    // shifted a word or two at a time.
    std::size_t active = 0;
    std::vector<std::size_t> starts;
    for (std::size_t index = 0; index < sequence.size(); ++index) {
        const std::uint64_t* fit = &fits[(sequence[index] & 15u) * words];
        std::uint64_t carry = 1;  // a match may begin at every base
        std::size_t limit = std::min(words, active + 1);
        for (std::size_t word = 0; word < limit; ++word) {
            const std::uint64_t next = state[word] >> 63;
            state[word] = ((state[word] << 1) | carry) & fit[word];
            carry = next;
        }
        while (limit > 0 && state[limit - 1] == 0)
            --limit;
        active = limit;
        if (active == words && (state[words - 1] & lastBit))
            starts.push_back(index + 1 - length);
    }
    return starts;
}

}  // namespace

std::uint8_t baseSetOf(char letter) {
    if (letter >= 'a' && letter <= 'z')
        letter = static_cast<char>(letter - 'a' + 'A');
    if (letter == 'U')
        return kT;
    for (const IupacLetter& known : kIupacLetters)
        if (known.letter == letter)
            return known.bases;
    return 0;
}

char letterOfBaseSet(std::uint8_t bases) {
    for (const IupacLetter& known : kIupacLetters)
        if (known.bases == bases)
            return known.letter;
    return '?';
}

std::optional<std::string> iupacPattern(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    std::string pattern;
    for (char letter : text) {
        const std::uint8_t bases = baseSetOf(letter);
        if (bases == 0)
            return std::nullopt;
        pattern += letterOfBaseSet(bases);
    }
    return pattern;
}

std::string reverseComplementPattern(std::string_view pattern) {
    std::string other;
    for (auto letter = pattern.rbegin(); letter != pattern.rend(); ++letter)
        other += letterOfBaseSet(complementSet(baseSetOf(*letter)));
    return other;
}

std::vector<SiteMatch> findSites(std::string_view bases, std::string_view pattern) {
    std::vector<SiteMatch> matches;
    if (pattern.empty() || pattern.size() > bases.size())
        return matches;
    std::vector<std::uint8_t> sequence(bases.size());
    std::transform(bases.begin(), bases.end(), sequence.begin(), baseSetOf);
    std::vector<std::uint8_t> forward(pattern.size());
    std::transform(pattern.begin(), pattern.end(), forward.begin(), baseSetOf);
    // The reverse strand reads the pattern right to left, complemented: the forward strand
    // then reads the pattern's reverse complement left to right.
    std::vector<std::uint8_t> reverse(forward.rbegin(), forward.rend());
    std::transform(reverse.begin(), reverse.end(), reverse.begin(), complementSet);
    const std::vector<std::size_t> onForward = patternStarts(sequence, forward);
    const std::vector<std::size_t> onReverse = patternStarts(sequence, reverse);
    auto forwardAt = onForward.begin();
    auto reverseAt = onReverse.begin();
    while (forwardAt != onForward.end() || reverseAt != onReverse.end()) {
        const bool takeForward = reverseAt == onReverse.end() ||
                                 (forwardAt != onForward.end() && *forwardAt <= *reverseAt);
        const bool takeReverse = forwardAt == onForward.end() ||
                                 (reverseAt != onReverse.end() && *reverseAt <= *forwardAt);
        const std::size_t index = takeForward ? *forwardAt : *reverseAt;
        matches.push_back({index, pattern.size(),
                           takeForward && takeReverse ? SiteStrands::Both
                           : takeForward              ? SiteStrands::Forward
                                                      : SiteStrands::Reverse});
        forwardAt += takeForward ? 1 : 0;
        reverseAt += takeReverse ? 1 : 0;
    }
    return matches;
}

}  // namespace duplora
