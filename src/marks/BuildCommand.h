#pragma once
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace duplora {

inline constexpr std::string_view kBuildProgramName = "duplora-build";
inline constexpr std::string_view kBuildVersion = "1.0";

// Exit statuses, as duplora-export has them: the view written (or help shown); a sequence,
// a marks file or the output that could not be read or written; a command line that makes
// no sense.
inline constexpr int kBuildSucceeded = 0;
inline constexpr int kBuildFailed = 1;
inline constexpr int kBuildUsageError = 2;

// duplora-build SEQUENCE [--start N] [--marks FILE]... [--comment TEXT] -o VIEW, given the
// arguments after the program's name (see --help). The view goes to the named file, replaced
// whole or not at all, or to out for "-o -"; help and the version go to out. Complaints and
// the closing summary go to err, every name and line from a file escaped. Gives the exit
// status; nothing is written when any marks file has a bad line.
int runBuildCommand(const std::vector<std::string>& arguments, std::ostream& out,
                    std::ostream& err);

}  // namespace duplora
