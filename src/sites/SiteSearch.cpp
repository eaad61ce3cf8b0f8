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

// Whether the sequence reads the pattern at index; pattern holds base sets.
bool readsAt(const std::vector<std::uint8_t>& sequence, std::size_t index,
             const std::vector<std::uint8_t>& pattern) {
    for (std::size_t offset = 0; offset < pattern.size(); ++offset) {
        const std::uint8_t bases = sequence[index + offset];
        if (bases == 0 || (bases & ~pattern[offset]) != 0)
            return false;
    }
    return true;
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
    for (std::size_t index = 0; index + pattern.size() <= sequence.size(); ++index) {
        const bool onForward = readsAt(sequence, index, forward);
        const bool onReverse = readsAt(sequence, index, reverse);
        if (onForward || onReverse)
            matches.push_back({index, pattern.size(),
                               onForward && onReverse ? SiteStrands::Both
                               : onForward            ? SiteStrands::Forward
                                                      : SiteStrands::Reverse});
    }
    return matches;
}

}  // namespace duplora
