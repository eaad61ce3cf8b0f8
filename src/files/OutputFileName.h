#pragma once
#include <string>
#include <string_view>

namespace duplora {

// The default name's stem: the source file's name (the file part of a name typed with a
// record, see sequenceFilePath) less its last three characters, its last
// path component upper-cased (directories keep their case, so the default lands beside the
// source file). demo.seq gives DEMO. and seq/demo.seq gives seq/DEMO.; a name shorter than
// three characters raises error 5.
std::string outputStem(const std::string& sourceFileName);

// The name an output is written to: an empty answer becomes stem + extension; a name whose
// last path component has no "." keeps that component's first eight characters, trailing
// spaces removed, and gets "." + extension. Extension is "DPL" or "HPG".
std::string outputFileName(const std::string& typed, const std::string& stem,
                           std::string_view extension);

}  // namespace duplora
