#pragma once
#include <string>

namespace duplora {

// A reads file that stops the run: where (empty for the reads file as a whole, or another
// file it needs, such as "cannot read the reference 'ref.fa'") and why, its names escaped
// already. The command names the reads file with where.
struct ReadsFailure {
    std::string where;
    std::string reason;
};

}  // namespace duplora
