#pragma once
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace duplora {

inline constexpr std::string_view kExportProgramName = "duplora-export";

// duplora-export VIEW OUTPUT [--label NAME] [--screen-colours] [--help] [--version], given
// the arguments after the program's name. Help and the version go to out; every complaint
// goes to err as one line that names the file and the reason. The output is replaced whole
// or not at all. Gives the exit status.
int runExportCommand(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err);

}  // namespace duplora
