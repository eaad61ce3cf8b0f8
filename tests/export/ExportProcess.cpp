/*
 * Starts a program as a child process with its standard streams tied to /dev/null and two capture
 * files, waits for it to end and hands back its status and output. runExport sends the built
 * exporter through runProcess, while findTool searches PATH for a program whose path a caller can
 * pass to it. A run that cannot be started or awaited throws; a program that merely fails is
 * reported through the result.
 */
#include "export/ExportProcess.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "support/FolderContents.h"
#include "support/TempDir.h"

extern char** environ;

namespace duplora {

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& folder) {
    // Files take the output rather than pipes, so a program that writes a lot cannot block on a
    // full pipe while waitpid waits for it.
    TempDir captured;
    const std::string outName = captured.file("out");
    const std::string errName = captured.file("err");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());

    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // argv borrows the characters of words, so words must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    // A session of its own: the program then has no controlling terminal and cannot take
    // over the one the tests run in.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

    pid_t child = 0;
    const int failure =
        ::posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // posix_spawn returns its error number instead of setting errno.
    if (failure != 0)
        throw std::runtime_error("cannot start " + program);
    int wait = 0;
    // A signal handled here can interrupt the wait before the child has ended, so EINTR waits
    // again.
    while (::waitpid(child, &wait, 0) < 0)
        if (errno != EINTR)
            throw std::runtime_error("cannot wait for " + program);
    ProcessResult result;
    result.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    result.out = readFileBytes(outName);
    result.err = readFileBytes(errName);
    return result;
}

ProcessResult runExport(const std::vector<std::string>& arguments, const std::string& folder) {
    return runProcess(DUPLORA_EXPORT_PROGRAM, arguments, folder);
}

std::optional<std::string> findTool(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string candidate =
            (std::filesystem::path(folders.substr(start, end - start)) / name).string();
        // An empty entry is skipped: in "/a::/b" the second turn has start and end both at 3.
        // After the last folder start is size + 1, which ends the loop.
        if (end > start && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace duplora
