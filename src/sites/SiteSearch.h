#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace duplora {

// The bases a letter stands for, one bit each: 1 A, 2 C, 4 G, 8 T (U counts as T), for the
// IUPAC letters in either case; 0 for anything else (a gap, X, a digit).
std::uint8_t baseSetOf(char letter);

// The IUPAC letter of a set of bases (the inverse of baseSetOf); '?' for the empty set.
char letterOfBaseSet(std::uint8_t bases);

// A pattern as typed (IUPAC letters in either case, U for T), upper-case with T for U;
// nothing when it is empty or holds another character.
std::optional<std::string> iupacPattern(std::string_view text);

// The pattern that the other strand reads 5' to 3': complemented and reversed.
std::string reverseComplementPattern(std::string_view pattern);

// On which strands a site reads as its pattern, 5' to 3'.
enum class SiteStrands { Forward, Reverse, Both };

// A place where a pattern was found: the bases index to index + length - 1 of the searched
// sequence (counted from 0, left to right as the forward strand reads).
struct SiteMatch {
    std::size_t index = 0;
    std::size_t length = 0;
    SiteStrands strands = SiteStrands::Forward;
};

// Every place where the pattern reads on the forward strand (left to right) or on the
// reverse strand (right to left, complemented), overlapping ones included, in the order of
// their first base; a place found on both strands, as a palindrome is, is one match on
// both. A letter of the sequence matches a letter of the pattern when every base it stands
// for is one the pattern allows, as EMBOSS fuzznuc matches: an N in the sequence is matched
// only by N, an R by R, D, V or N; a letter that stands for no base matches nothing.
std::vector<SiteMatch> findSites(std::string_view bases, std::string_view pattern);

}  // namespace duplora
