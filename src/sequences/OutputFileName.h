#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace duplora {

struct ViewInfo;

// The default name's stem: the source file's name (the file part of a name typed with a
// record, see sequenceFilePath) less its last extension, after any ".gz" or ".bgz", its last
// path component upper-cased (directories keep their case, so the default lands beside the
// source file), and a ".". hg38.fa gives HG38., genome.fa.gz GENOME., ab AB., and
// seq/demo.seq seq/DEMO..
std::string outputStem(const std::string& sourceFileName);

// The stem of a record's window in a file name: the record's name, each byte but letters,
// digits, ".", "-" and "+" as "_", at most 100 of them, "_" and the window's first base:
// chr2_1000101, gi_123_ref_NC_1.2__5001 for "gi|123|ref|NC_1.2|".
std::string recordWindowStem(std::string_view record, std::int64_t firstPosition);

// The default stem of a view's files: outputStem of its source, and for a window of a named
// record its recordWindowStem after a "_": genome.fa at chrA 5001 gives GENOME_chrA_5001.,
// a GCG file DEMO. as ever.
std::string viewOutputStem(const ViewInfo& view);

// The name a save takes when none is typed: a view loaded from a view file goes back under
// exactly the name it came from, any other viewOutputStem and "DPL".
std::string defaultViewFileName(const ViewInfo& view);

// The name an output is written to: an empty answer becomes stem + extension; a name whose
// last path component has no "." keeps that component's first eight characters, trailing
// spaces removed, and gets "." + extension. Extension is "DPL" or "HPG".
std::string outputFileName(const std::string& typed, const std::string& stem,
                           std::string_view extension);

}  // namespace duplora
