#pragma once
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace duplora {

inline constexpr std::string_view kBuildProgramName = "duplora-build";

// duplora-build SEQUENCE [--start N] [--marks FILE]... [--comment TEXT] -o VIEW, given the
// arguments after the program's name (see --help). The view goes to the named file, replaced
// whole or not at all, or to out for "-o -"; help and the version go to out. Complaints and
// the closing summary go to err, every name and line from a file escaped. Gives the exit
// status; nothing is written when any marks file has a bad line.
int runBuildCommand(const std::vector<std::string>& arguments, std::ostream& out,
                    std::ostream& err);

}  // namespace duplora
