#pragma once
#include <string>
#include <string_view>

namespace duplora {

// The base a letter of a FASTA, GenBank or EMBL sequence stands for: each IUPAC nucleotide
// letter (A C G T U N R Y K M S W B D H V) in either case, upper-cased, U as T, and X (a
// masked base) as N, as seqret reads them; 0 for every other character, which is no base.
char nucleotideBase(char character);

// The base a letter of a GCG sequence stands for: A, C, G and T in either case, upper-cased;
// 0 for every other letter and character, which GCG files and their users have always had
// skipped.
char gcgBase(char character);

// The base that pairs with an upper-case IUPAC letter (A-T, C-G, R-Y, K-M, B-V, D-H, U-A; N,
// S and W pair with themselves); 0 for anything else.
char complementBase(char base);

// Whether every character is an upper- or lower-case IUPAC nucleotide letter or a space.
bool holdsOnlyBaseLetters(std::string_view text);

// Appends one base to a sequence held whole, as a GCG file's is: error 5 when the sequence
// already holds the longest text.
void appendHeldBase(std::string& sequence, char base);

}  // namespace duplora
