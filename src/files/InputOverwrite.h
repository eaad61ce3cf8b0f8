#pragma once
#include <optional>
#include <string>

namespace duplora {

// The index files that tools keep beside an input: FASTA (.fai, .gzi), BAM and CRAM (.bai,
// .crai, .csi, also in place of the last extension, as samtools writes reads.bai), tabix
// (.tbi, .csi).

// The file among an input and its indexes that writing the output would replace: the same
// name once links and ".." are resolved, or, for files that exist, the same file under
// another name (a hard link). Nothing when the output touches none of them. Names are as the
// system spells them.
std::optional<std::string> inputWrittenOver(const std::string& output, const std::string& input);

}  // namespace duplora
