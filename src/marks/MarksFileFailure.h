#pragma once
#include <string>

namespace duplora {

// A marks file that stops the run: where (such as "line 12"; empty for the file as a whole)
// and why, its names escaped already. The command puts the file's name before where.
struct MarksFileFailure {
    std::string where;
    std::string reason;
};

}  // namespace duplora
