/*
 * Runs command-line tools for the tests and collects what they print. The other functions build on
 * runTool, which passes a command to the shell; shellQuoted makes a text fit to stand in such a
 * command as one word.
 */
#include "support/EmbossRun.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "support/TempDir.h"

namespace duplora {

ToolOutput runTool(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>/dev/null").c_str(), "r"),
                                               pclose);
    ToolOutput result;
    if (!pipe)
        return result;
    std::array<char, 4096> buffer{};
    std::size_t count = 0;
    while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0)
        result.out.append(buffer.data(), count);
    // release() takes the pipe from the unique_ptr, so that it is closed once, here, where the
    // exit status can be read. Only status 0 counts as having run.
    result.ran = pclose(pipe.release()) == 0;
    return result;
}

// Inside single quotes only the quote itself is special: it's becomes 'it'\''s', which closes the
// quotes, adds an escaped quote and opens them again.
std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char character : text) {
        if (character == '\'')
            quoted += "'\\''";
        else
            quoted += character;
    }
    return quoted + "'";
}

bool haveTool(const std::string& program) {
    return runTool("command -v " + shellQuoted(program) + " >/dev/null").ran;
}

ToolOutput runEmboss(const TempDir& folder, const std::string& program, const std::string& file,
                     const std::string& entry, const std::string& arguments) {
    namespace fs = std::filesystem;
    // The copy has a short fixed name and keeps its extension. An entry is added after a colon, as
    // in input.seq:ECOLAC.
    const std::string plain = "input" + fs::path(file).extension().string();
    std::error_code failed;
    // One folder serves many calls, so the copy of an earlier call is overwritten.
    fs::copy_file(file, folder.path() / plain, fs::copy_options::overwrite_existing, failed);
    if (failed)
        return {};
    const std::string sequence = entry.empty() ? plain : plain + ":" + entry;
    return runTool("cd " + shellQuoted(folder.path().string()) + " && " + program + " -sequence " +
                   shellQuoted(sequence) + " " + arguments);
}

}  // namespace duplora
