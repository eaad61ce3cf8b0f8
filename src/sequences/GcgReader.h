#pragma once
#include <string>
#include <string_view>

namespace duplora {

class TextLineReader;

// Whether a line ends the header of a GCG file the way GCG writers put it: its last two
// characters, trailing spaces and tabs aside, are "..".
bool endsWithDivider(std::string_view line);

// Whether a line holds ".." anywhere, the divider of a file with no line ending so.
bool containsDivider(std::string_view line);

// Reads a GCG file's header from the first line and returns its divider line, leaving the
// reader on the first sequence line. The divider is the first line that ends with ".."; a
// file with no such line falls back to the first line holding "..", which the reader finds
// by reading the file again from its start. Error 62 when no line holds "..".
std::string skipHeader(TextLineReader& reader);

// Appends the bases of one sequence line to the sequence, upper-case: A, C, G and T in
// either case count, "$", "<" and ">" end the line, all else is skipped. Error 5 as soon as
// the sequence would pass 32,767 bases.
void appendBases(std::string_view line, std::string& sequence);

// The bases of every line from the reader's position to the end of the file; at least one
// line must remain (else error 62).
std::string readSequenceLines(TextLineReader& reader);

// The bases from base number start (counted from 1; 0 is taken as 1) onwards, at most 80;
// empty past the last base. Error 5 for a negative start.
std::string sequenceWindow(std::string_view sequence, int start);

}  // namespace duplora
