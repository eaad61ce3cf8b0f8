#pragma once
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

// The name a save takes when none is typed: a view loaded from a view file goes back under
// exactly the name it came from, any other the stem and "DPL".
std::string defaultViewFileName(const ViewInfo& view);

// The name an output is written to: an empty answer becomes stem + extension; a name whose
// last path component has no "." keeps that component's first eight characters, trailing
// spaces removed, and gets "." + extension. Extension is "DPL" or "HPG".
std::string outputFileName(const std::string& typed, const std::string& stem,
                           std::string_view extension);

}  // namespace duplora
