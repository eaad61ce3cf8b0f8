#pragma once
#include <string_view>

namespace duplora {

class Console;
struct ViewInfo;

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
