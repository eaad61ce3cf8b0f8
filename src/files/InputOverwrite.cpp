/*
 * Finds out whether writing an output would destroy an input or an index beside it. The input's
 * name is expanded into a list of candidate names, and each is compared with the output by
 * resolved path and then by file identity.
 */
#include "files/InputOverwrite.h"

#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace duplora {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kIndexExtensions[] = {".fai", ".gzi", ".bai", ".crai", ".csi", ".tbi"};
// The indexes samtools may write in place of a reads file's extension.
constexpr std::string_view kReplacingIndexExtensions[] = {".bai", ".crai", ".csi"};

// The path with its links and ".." resolved as far as it exists.
fs::path resolved(const std::string& name) {
    std::error_code failed;
    fs::path path = fs::weakly_canonical(fs::absolute(name, failed), failed);
    // Without an answer from the file system, ".." is removed from the text alone, with links left
    // unresolved.
    return failed ? fs::absolute(name, failed).lexically_normal() : path;
}

bool sameFile(const std::string& first, const std::string& second) {
    struct stat one {};
    struct stat other {};
    // Device and inode together identify a file, which finds hard links that no path comparison
    // can.
    return ::stat(first.c_str(), &one) == 0 && ::stat(second.c_str(), &other) == 0 &&
           one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

std::vector<std::string> withIndexes(const std::string& input) {
    std::vector<std::string> names{input};
    for (std::string_view extension : kIndexExtensions)
        names.push_back(input + std::string(extension));
    const fs::path path(input);
    // For "reads.bam" the list has "reads.bam.bai" from above and gains "reads.bai" here.
    if (path.has_extension())
        for (std::string_view extension : kReplacingIndexExtensions)
            names.push_back(fs::path(path).replace_extension(extension).string());
    return names;
}

}  // namespace

std::optional<std::string> inputWrittenOver(const std::string& output, const std::string& input) {
    const fs::path written = resolved(output);
    for (const std::string& name : withIndexes(input))
        if (resolved(name) == written || sameFile(output, name))
            return name;
    return std::nullopt;
}

}  // namespace duplora
