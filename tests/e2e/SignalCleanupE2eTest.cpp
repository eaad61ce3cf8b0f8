// A long book ended by a signal leaves no temporary file, beside the book or among the views,
// and the tool ends by that signal.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempDir.h"

// Each test starts a tool as a child process, polls the output folder until a temporary file shows
// that the book is being written, then sends the signal, reaps the child and looks at its status
// and at what is left. The signal has to land in the middle of the work, so the fixture writes
// input for many windows and the wait goes by files seen, not by a fixed delay.
extern char** environ;

namespace duplora {
namespace {

namespace fs = std::filesystem;

constexpr int kWindows = 1500;

// Runs a program in a folder, its output thrown away; its process id.
pid_t start(const std::vector<std::string>& command, const fs::path& folder) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Only the child changes folder, so relative names such as genome.fa resolve there while the
    // test process stays where it was.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // argv needs writable char pointers; they point into this copy, which must not change until
    // the spawn has returned.
    std::vector<std::string> words = command;
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // argv[0] is used as a path, with no search of PATH. A failed spawn gives -1, which
    // endBySignal turns away.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

std::vector<std::string> temporaryFiles(const fs::path& folder) {
    std::vector<std::string> names;
    // With the error code, a folder the tool has not made yet counts as empty instead of throwing,
    // so polling can begin at once.
    std::error_code failed;
    for (const auto& entry : fs::directory_iterator(folder, failed))
        if (entry.path().filename().string().starts_with(".duplora-"))
            names.push_back(entry.path().string());
    return names;
}

long viewCount(const fs::path& folder) {
    long count = 0;
    std::error_code failed;
    for (const auto& entry : fs::directory_iterator(folder, failed))
        count += entry.path().extension() == ".DPL";
    return count;
}

// Waits, up to a minute, for what the run has to be doing when the signal comes.
bool waitUntil(const std::function<bool()>& reached) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!reached()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class SignalCleanup : public testing::Test {
protected:
    void SetUp() override {
        std::ofstream fasta(folder_.path() / "genome.fa", std::ios::binary);
        fasta << ">chrA\n";
        // 1500 * 90 / 60 + 1 gives 2251 lines of 60 bases, 135060 in all, enough for the last
        // window, which ends at 134990.
        for (int line = 0; line < kWindows * 90 / 60 + 1; ++line)
            fasta << "GATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATTACAGATT\n";
        std::ofstream bed(folder_.path() / "windows.bed", std::ios::binary);
        // Windows are 80 bases long and start 90 apart: 0 to 80, 90 to 170 and so on, so none
        // overlap.
        for (int window = 0; window < kWindows; ++window)
            bed << "chrA\t" << window * 90 << "\t" << window * 90 + 80 << "\n";
    }

    // Ends the running tool by the signal once the temporary file beside its book is there
    // (and the views are coming, when views is given); checks that it ends by that signal
    // and leaves no temporary file.
    void endBySignal(pid_t pid, int signalNumber, const fs::path& bookFolder,
                     const std::optional<fs::path>& views, const std::string& what) {
        // This must come before the kill: a pid of -1 would send the signal to every process the
        // test may signal.
        ASSERT_GT(pid, 0) << what;
        // The result is kept and asserted only after kill and waitpid, so a timeout does not leave
        // the child running.
        const bool reached = waitUntil([&] {
            return !temporaryFiles(bookFolder).empty() && (!views || viewCount(*views) >= 20);
        });
        ::kill(pid, signalNumber);
        int status = 0;
        ASSERT_EQ(pid, ::waitpid(pid, &status, 0)) << what;
        ASSERT_TRUE(reached) << what << ": the book's temporary file never came";
        // A tool that caught the signal and then called exit, even with a code such as 130, would
        // fail here.
        ASSERT_TRUE(WIFSIGNALED(status)) << what << ": status " << status;
        EXPECT_EQ(signalNumber, WTERMSIG(status)) << what;
        EXPECT_EQ(std::vector<std::string>{}, temporaryFiles(bookFolder)) << what;
        if (views) {
            EXPECT_EQ(std::vector<std::string>{}, temporaryFiles(*views)) << what;
        }
    }

    TempDir folder_;
};

TEST_F(SignalCleanup, ABookEndedBySignalLeavesNoTemporaryFile) {
    const struct {
        int number;
        const char* name;
    } signals[] = {{SIGINT, "SIGINT"},   {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"},
                   {SIGQUIT, "SIGQUIT"}, {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"},
                   {SIGALRM, "SIGALRM"}, {SIGPIPE, "SIGPIPE"}, {SIGXCPU, "SIGXCPU"},
                   {SIGXFSZ, "SIGXFSZ"}};
    for (const auto& signal : signals) {
        // A folder for each signal keeps the views of an earlier round from meeting the count of
        // 20 too soon.
        const fs::path views = folder_.path() / (std::string("views-") + signal.name);
        const pid_t pid =
            start({DUPLORA_BUILD_PROGRAM, "genome.fa", "--regions", "windows.bed", "-j", "4", "-o",
                   views.string() + "/", "--figure", (views / "book.pdf").string()},
                  folder_.path());
        endBySignal(pid, signal.number, views, views, std::string("duplora-build, ") + signal.name);
        EXPECT_FALSE(fs::exists(views / "book.pdf")) << signal.name;
    }
}

TEST_F(SignalCleanup, AnExportedBookEndedBySignalLeavesNoTemporaryFile) {
    const fs::path views = folder_.path() / "views";
    // This build runs to its end first, as the export needs finished views.
    ASSERT_EQ(0, ::system((std::string("cd '") + folder_.path().string() + "' && " +
                           DUPLORA_BUILD_PROGRAM +
                           " genome.fa --regions windows.bed -o views/ 2>/dev/null")
                              .c_str()));
    std::vector<std::string> command{DUPLORA_EXPORT_PROGRAM};
    // Naming each view four times makes the book longer, so the signal can arrive before it is
    // done.
    for (int round = 0; round < 4; ++round)
        for (const auto& entry : fs::directory_iterator(views))
            command.push_back(entry.path().string());
    const fs::path books = folder_.path() / "books";
    fs::create_directory(books);
    command.push_back((books / "book.pdf").string());
    endBySignal(start(command, folder_.path()), SIGTERM, books, std::nullopt,
                "duplora-export, SIGTERM");
    EXPECT_FALSE(fs::exists(books / "book.pdf"));
}

}  // namespace
}  // namespace duplora
