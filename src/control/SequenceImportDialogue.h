#pragma once
#include <cstdint>
#include <string_view>

namespace duplora {

class Console;
struct SequenceRecord;
struct ViewInfo;

// The import's question for the file name.
inline constexpr std::string_view kImportFilePrompt = "DUPLORA of what GCG sequence file? ";

// Asks for a sequence file (GCG, FASTA, GenBank or EMBL, perhaps compressed, perhaps with a
// record and stretch after it), reads its bases and lets the user choose and accept the
// window that becomes forwardStrand; sourceFileName keeps the name typed. A name that cannot
// be opened, or a record that is not there, is asked for again.
void importSequence(Console& console, ViewInfo& view);

// The import after its question: opens the record sourceFileName names (asked again when it
// cannot be opened or holds no such record) and lets the user choose and accept the window.
void importSequenceFile(Console& console, ViewInfo& view);

// Asks for the window's first base at "Begin (* FIRST *)" until the answer lies in the
// record. A GCG file's base number is read as ever (an empty answer or 0 is 1, a start
// past the end gives an empty window); the other formats take the reference position,
// commas allowed, an empty answer the record's first. A start outside the record is asked
// for again under a line that gives the range.
std::int64_t readWindowStart(Console& console, const SequenceRecord& record);

}  // namespace duplora
