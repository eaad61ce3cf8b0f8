#pragma once
#include <optional>
#include <string>
#include <vector>

namespace duplora {

// How a program run ended: its exit status (-1 when a signal ended it) and what it wrote.
struct ProcessResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a program with arguments in a folder, standard input empty, and waits for it.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& folder);

// Runs the built duplora-export.
ProcessResult runExport(const std::vector<std::string>& arguments, const std::string& folder);

// The path of a program found on PATH, if it is there.
std::optional<std::string> findTool(const std::string& name);

}  // namespace duplora
