#pragma once
#include <string>
#include <string_view>

#include "core/Sizes.h"

namespace duplora {

class Console;
class TextLineReader;
struct ViewInfo;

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

// The import's question for the file name.
inline constexpr std::string_view kImportFilePrompt = "DUPLORA of what GCG sequence file? ";

// Asks for a sequence file (GCG, FASTA, GenBank or EMBL, perhaps compressed, perhaps with a
// record and stretch after it), reads its bases and lets the user choose and accept the
// window that becomes forwardStrand; sourceFileName keeps the name typed. A name that cannot
// be opened, or a record that is not there, is asked for again.
void importSequence(Console& console, ViewInfo& view);

// The import after its question: reads the file sourceFileName names (asked again when it
// cannot be opened or holds no such record) and lets the user choose and accept the window.
void importSequenceFile(Console& console, ViewInfo& view);

}  // namespace duplora
