// The workflow's SLURM road on a real one-node SLURM cluster that the test starts as root from
// a configuration of its own: munged, slurmctld and slurmd, stopped by their process ids.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "builder/WorkflowFixture.h"
#include "export/ExportProcess.h"
#include "support/TempDir.h"

// Handed to posix_spawn, so that children see the SLURM_CONF that OneNodeCluster sets in this
// process.
extern char** environ;

namespace duplora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Falls back to the sbin folders, where daemons are often installed and which a user's PATH may
// leave out.
std::optional<std::string> systemTool(const std::string& name) {
    if (std::optional<std::string> found = findTool(name))
        return found;
    for (const char* folder : {"/usr/sbin/", "/sbin/"})
        if (::access((folder + name).c_str(), X_OK) == 0)
            return folder + name;
    return std::nullopt;
}

// A program started in the background, its output in a file; ended by its process id.
class Started {
public:
    // The first word must be the path of the program, since posix_spawn does not search PATH. A
    // failed start throws nothing; started() tells of it.
    Started(const std::vector<std::string>& words, const fs::path& folder, const fs::path& output)
        : name_(words.front()) {
        posix_spawn_file_actions_t actions;
        // The actions run in the child in the order they are added. Standard error is duplicated
        // from descriptor 1 after that has been opened on the file, so both streams share it, and
        // the change of folder comes last, so a relative output name is resolved in the test's own
        // folder.
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // A session of its own keeps the terminal's Ctrl+C from reaching the child, which gets
        // just the signals sent to its process id.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        // argv needs writable char pointers, so it points into these copies, which must live until
        // posix_spawn returns.
        std::vector<std::string> copies = words;
        std::vector<char*> argv;
        for (std::string& word : copies)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    // Ends the child on every way out of a scope, an ASSERT that returns early included.
    ~Started() { stop(); }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    // Turns false again once waitFor or stop has collected the child's exit.
    bool started() const { return pid_ > 0; }

    // Sends the signal, as a user's Ctrl+C or kill sends it.
    void signal(int number) const {
        // The guard matters: kill with -1 would signal every process the caller may signal, and
        // this test runs as root.
        if (pid_ > 0)
            ::kill(pid_, number);
    }

    // The exit status once the program has ended by itself within the time, else nothing.
    std::optional<int> waitFor(std::chrono::milliseconds time) {
        // Polls with WNOHANG every 50 ms, so that the wait can be given up. Nothing comes back
        // both when the time is over and when no child was running; started() tells the two apart.
        const auto until = std::chrono::steady_clock::now() + time;
        while (pid_ > 0) {
            int wait = 0;
            if (::waitpid(pid_, &wait, WNOHANG) == pid_) {
                // The child has been reaped and its id may be used again, so it is forgotten here
                // and no later signal can hit a stranger.
                pid_ = -1;
                // A child ended by a signal has no exit status and is reported as -1.
                return WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
            }
            // Checked after waitpid, so even a very short time looks at the child at least once.
            if (std::chrono::steady_clock::now() > until)
                return std::nullopt;
            std::this_thread::sleep_for(50ms);
        }
        return std::nullopt;
    }

    // SIGTERM, then SIGKILL when the program has not ended within five seconds.
    void stop() {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        const pid_t pid = pid_;
        // waitFor has cleared pid_ if the child ended in time. Otherwise SIGKILL follows, which
        // cannot be caught, so the blocking waitpid returns and leaves no zombie.
        if (!waitFor(5s) && pid_ > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    std::string name_;
    // -1 while there is no child to signal or wait for: before a start, after a failed one and
    // after the exit was collected.
    pid_t pid_ = -1;
};

// Binds to port 0 on the loopback address, which makes the kernel choose a free port, and reads
// the choice back with getsockname. The socket is closed before the return so that a daemon can
// bind the port itself.
int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

std::string shortHostName() {
    // Zeroed and filled to one byte less than its size, so the name ends in a null even when it is
    // cut short.
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    std::string host = name;
    // Without a dot find gives npos and the whole name stays; "node1.lab" becomes "node1".
    return host.substr(0, host.find('.'));
}

// A one-node cluster in a folder: the munge key, the configuration, the state and the logs.
class OneNodeCluster {
public:
    // Prepares the files and SLURM_CONF but starts no daemon. Making the subfolders also makes the
    // cluster's folder, which has to exist before slurm.conf can be written into it.
    explicit OneNodeCluster(const fs::path& folder) : folder_(folder) {
        fs::create_directories(folder / "state");
        fs::create_directories(folder / "spool");
        const std::string host = shortHostName();
        const std::string at = folder.string() + "/";
        // Everything listens on the loopback address and keeps its files in this folder. With no
        // accounting storage, slurmctld's memory is where a finished job's state can be asked for,
        // and MinJobAge holds it there for 600 seconds. The stream is a temporary, so the file is
        // complete before SLURM_CONF points to it.
        std::ofstream(folder / "slurm.conf")
            << "ClusterName=duplora\nSlurmctldHost=" << host << "(127.0.0.1)\n"
            << "SlurmUser=root\nSlurmdUser=root\nSlurmctldPort=" << freePort()
            << "\nSlurmdPort=" << freePort() << "\nAuthType=auth/munge\nCredType=cred/munge\n"
            << "AuthInfo=socket=" << at << "munge.socket\nStateSaveLocation=" << at << "state\n"
            << "SlurmdSpoolDir=" << at << "spool\nSlurmctldPidFile=" << at << "slurmctld.pid\n"
            << "SlurmdPidFile=" << at << "slurmd.pid\nSlurmctldLogFile=" << at
            << "slurmctld.log\nSlurmdLogFile=" << at << "slurmd.log\n"
            << "ProctrackType=proctrack/linuxproc\nTaskPlugin=task/none\nSwitchType=switch/none\n"
            << "MpiDefault=none\nJobAcctGatherType=jobacct_gather/none\n"
            << "AccountingStorageType=accounting_storage/none\nJobCompType=jobcomp/none\n"
            << "SchedulerType=sched/backfill\nSelectType=select/cons_tres\n"
            << "SelectTypeParameters=CR_Core_Memory\nReturnToService=2\nMinJobAge=600\n"
            << "PlugStackConfig=/dev/null\n"
            << "NodeName=" << host << " NodeAddr=127.0.0.1 CPUs=4 RealMemory=8000 State=UNKNOWN\n"
            << "PartitionName=study Nodes=ALL Default=YES MaxTime=INFINITE State=UP\n";
        ::setenv("SLURM_CONF", (folder / "slurm.conf").c_str(), 1);
    }
    // The members are destroyed after this body in reverse order: slurmd, slurmctld and last
    // munged, which the other two authenticate through.
    ~OneNodeCluster() { ::unsetenv("SLURM_CONF"); }

    // Starts the daemons and waits until the node takes jobs; false with the reason else.
    bool start(std::string& reason) {
        const std::string at = folder_.string() + "/";
        const ProcessResult key =
            runProcess(*systemTool("mungekey"), {"--create", "--keyfile", at + "munge.key"}, "/");
        if (key.status != 0) {
            reason = "mungekey: " + key.err;
            return false;
        }
        // --foreground here, and -D for the SLURM daemons, keep each daemon the direct child; one
        // that forked away would leave Started with the id of a process already gone.
        munged_.emplace(std::vector<std::string>{*systemTool("munged"), "--foreground", "--force",
                                                 "--socket", at + "munge.socket", "--key-file",
                                                 at + "munge.key", "--pid-file", at + "munged.pid",
                                                 "--seed-file", at + "munged.seed", "--log-file",
                                                 at + "munged.log"},
                        folder_, folder_ / "munged.out");
        // The SLURM daemons need this socket to authenticate, so they start after it exists.
        // waitFor serves as the pause and ends the loop if munged exits early.
        while (!fs::exists(folder_ / "munge.socket") && munged_->started() &&
               !munged_->waitFor(20ms))
            ;
        controller_.emplace(std::vector<std::string>{*systemTool("slurmctld"), "-D", "-i"}, folder_,
                            folder_ / "slurmctld.out");
        node_.emplace(std::vector<std::string>{*systemTool("slurmd"), "-D"}, folder_,
                      folder_ / "slurmd.out");
        // The node is UNKNOWN until slurmd registers with slurmctld. A sinfo that fails because
        // the controller does not answer yet prints no "idle" and counts as one more attempt; 200
        // pauses of 50 ms give at least 10 seconds.
        for (int attempt = 0; attempt < 200; ++attempt) {
            const ProcessResult state = runProcess(*systemTool("sinfo"), {"-h", "-o", "%T"}, "/");
            if (state.out.find("idle") != std::string::npos)
                return true;
            std::this_thread::sleep_for(50ms);
        }
        reason = "the node never became idle";
        return false;
    }

    // The jobs in the queue, a line "NAME STATE ID" each.
    std::string queue() const {
        // The id stands last, so a search for " 1" with the newline after it finds job 1 and not
        // job 12. The test also cuts the id out by this order of fields.
        return runProcess(*systemTool("squeue"), {"-h", "-o", "%j %T %i"}, "/").out;
    }

private:
    fs::path folder_;
    // Optional because the daemons start in start(), not on construction, and built in place
    // because Started cannot be copied. The order of declaration sets the order in which they are
    // stopped.
    std::optional<Started> munged_;
    std::optional<Started> controller_;
    std::optional<Started> node_;
};

// A file that cannot be opened gives an empty string, so the failure messages can use it on output
// not written yet.
std::string fileText(const fs::path& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    // Moves on by one character, so overlapping matches count too: "aa" is found twice in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

// Makes a reference book locally, then runs the same study on the cluster three times: once with
// the second chunk's job cancelled by scancel, once stopped by SIGINT, and once to the end. The
// last run must build just the missing chunk and give the same book as the local run.
TEST(WorkflowSlurm, ChunksRunAsJobsAndACancelledChunkIsRunAgain) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "starting munged, slurmctld and slurmd takes root";
    // The later calls dereference systemTool's result unchecked, so each SLURM and munge tool they
    // use has to be found here first.
    for (const char* tool : {"munged", "mungekey", "slurmctld", "slurmd", "sbatch", "squeue",
                             "scancel", "scontrol", "sinfo"})
        if (!systemTool(tool))
            GTEST_SKIP() << tool << " is missing: the Debian packages slurm-wlm and munge have it";
    // Declared before the cluster and so destroyed after it: the daemons have ended by the time
    // their folder goes.
    TempDir root;
    OneNodeCluster cluster(root.path() / "cluster");
    std::string reason;
    ASSERT_TRUE(cluster.start(reason)) << reason;

    const fs::path study = root.path() / "my study";
    fs::create_directory(study);
    writeWorkflowStudy(study);
    // The programs through a folder of the config's bin, where duplora-build waits on the
    // second chunk while the file "hold" is there, so that its job can be cancelled mid-run.
    const fs::path bin = root.path() / "bin";
    fs::create_directory(bin);
    // The sleep runs in the background under wait so that the shell can act on a signal at once
    // instead of after the sleep. Without "hold", or for another chunk, exec hands the unchanged
    // arguments to the real program. The single quotes are for the space in the study's path.
    std::ofstream(bin / "duplora-build")
        << "#!/bin/sh\ncase \"$*\" in *chunks/00001.bed*) if [ -e '" << (study / "hold").string()
        << "' ]; then sleep 600 & wait; fi;; esac\nexec '" << DUPLORA_BUILD_PROGRAM << "' \"$@\"\n";
    fs::permissions(bin / "duplora-build", fs::perms::owner_all);
    fs::create_symlink(DUPLORA_EXPORT_PROGRAM, bin / "duplora-export");
    std::ofstream(study / "config.yaml")
        << workflowConfig("cluster", "bin: " + bin.string() + "\n");

    const std::vector<std::string> environment = {
        "PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin",
        // snakemake 7 asks how its cluster jobs stand every 10 s, every second when CI is set.
        "CI=true"};
    // Runs before "hold" exists, so nothing waits. The outdir on the command line overrides the
    // one in config.yaml and keeps this book apart in study/local.
    const ProcessResult local =
        runWorkflow(study, environment, {"-j", "2", "-q", "--config", "outdir=local"});
    ASSERT_EQ(0, local.status) << local.out << local.err;

    // Can be dereferenced: runWorkflow above has already thrown if snakemake is missing.
    const std::string snakemake = *findTool("snakemake");
    // Started directly because runWorkflow returns only when snakemake has ended, while the test
    // must act during the run. env replaces itself with snakemake, so the process id, and with it
    // SIGINT, is snakemake's own.
    const std::vector<std::string> clusterRun = {
        "/usr/bin/env", environment[0],
        environment[1], snakemake,
        "-s",           DUPLORA_SOURCE_DIR "/workflow/Snakefile",
        "--configfile", "config.yaml",
        "--profile",    DUPLORA_SOURCE_DIR "/workflow/profiles/slurm",
        "-j",           "4"};
    // The id of the second chunk's job once it runs, and every queue line seen till then.
    const auto heldJob = [&](const fs::path& output, std::string& seen) {
        // At least 120 seconds, in pauses of 100 ms.
        for (int attempt = 0; attempt < 1200; ++attempt) {
            const std::string queue = cluster.queue();
            seen += queue;
            const std::size_t at = queue.find("build_chunk-00001 RUNNING ");
            // The searched text is 26 characters long, and the id runs from there to the end of
            // the line: in "build_chunk-00001 RUNNING 7" the newline is at 27, and 27 - 0 - 26
            // leaves the one character "7".
            if (at != std::string::npos)
                return queue.substr(at + 26, queue.find('\n', at) - at - 26);
            std::this_thread::sleep_for(100ms);
        }
        // An ASSERT would return without a value, which a lambda returning a string cannot do, so
        // the empty string tells the caller to stop.
        ADD_FAILURE() << "the second chunk never ran\n" << seen << fileText(output);
        return std::string();
    };
    // Made after the local run and left in place for both interrupted runs.
    std::ofstream(study / "hold") << "";
    {
        Started run(clusterRun, study, root.path() / "first.out");
        ASSERT_TRUE(run.started());
        std::string seen;
        const std::string held = heldJob(root.path() / "first.out", seen);
        ASSERT_FALSE(held.empty());
        EXPECT_NE(std::string::npos, seen.find("build_chunk-00001 ")) << seen;
        const ProcessResult cancel = runProcess(*systemTool("scancel"), {held}, "/");
        ASSERT_EQ(0, cancel.status) << cancel.err;
        const std::optional<int> status = run.waitFor(120s);
        ASSERT_TRUE(status) << "snakemake still waits for the cancelled job\n"
                            << fileText(root.path() / "first.out");
        const std::string output = fileText(root.path() / "first.out");
        EXPECT_NE(0, *status) << output;
        EXPECT_NE(std::string::npos, output.find("Error in rule build_chunk")) << output;
        // The error must name the very job that was cancelled, not just some failed chunk.
        EXPECT_NE(std::string::npos, output.find("external jobid '" + held + "'")) << output;
    }
    // Ctrl+C ends snakemake and, through --cluster-cancel, the job it had running.
    {
        Started run(clusterRun, study, root.path() / "stopped.out");
        ASSERT_TRUE(run.started());
        std::string seen;
        const std::string held = heldJob(root.path() / "stopped.out", seen);
        ASSERT_FALSE(held.empty());
        // Reaches snakemake alone, so the job can leave the queue early only if snakemake cancels
        // it.
        run.signal(SIGINT);
        const std::optional<int> status = run.waitFor(60s);
        ASSERT_TRUE(status) << fileText(root.path() / "stopped.out");
        EXPECT_NE(0, *status);
        // A cancelled job can stay listed while it is completing, so the queue gets about 10
        // seconds to drop it.
        std::string queue = cluster.queue();
        for (int attempt = 0; attempt < 100 && queue.find(" " + held + "\n") != std::string::npos;
             ++attempt) {
            std::this_thread::sleep_for(100ms);
            queue = cluster.queue();
        }
        EXPECT_EQ(std::string::npos, queue.find(" " + held + "\n"))
            << queue << fileText(root.path() / "stopped.out");
    }
    const fs::path out = study / "cluster";
    EXPECT_FALSE(fs::exists(out / "books/00001.pdf"));
    EXPECT_FALSE(fs::exists(out / "book.pdf"));
    // ASSERT here, since last_write_time below throws for a file that is missing.
    ASSERT_TRUE(fs::exists(out / "books/00000.pdf"));
    ASSERT_TRUE(fs::exists(out / "books/00002.pdf"));
    const auto made = [&](const char* chunk) {
        return fs::last_write_time(out / "books" / (std::string(chunk) + ".pdf"));
    };
    // Taken before the last run; unchanged times afterwards show that the finished chunks were not
    // built again.
    const auto firstMade = made("00000");
    const auto thirdMade = made("00002");

    // After Ctrl+C snakemake keeps the cancelled job as one to resume, which SLURM then
    // reports cancelled: --rerun-incomplete submits it afresh instead.
    fs::remove(study / "hold");
    std::vector<std::string> rerun = clusterRun;
    rerun.push_back("--rerun-incomplete");
    Started again(rerun, study, root.path() / "again.out");
    const std::optional<int> status = again.waitFor(200s);
    const std::string output = fileText(root.path() / "again.out");
    // Compared as an optional, so a run that is still going after 200 seconds fails here as well
    // as one with another status.
    ASSERT_EQ(std::optional<int>(0), status) << output;
    EXPECT_EQ(1u, count(output, "rule build_chunk:")) << output;
    EXPECT_NE(std::string::npos, output.find("wildcards: chunk=00001")) << output;
    EXPECT_EQ(firstMade, made("00000"));
    EXPECT_EQ(thirdMade, made("00002"));

    EXPECT_EQ(bookOutline(study / "local/book.pdf"), bookOutline(out / "book.pdf"));
    EXPECT_EQ(bookPages(study / "local/book.pdf"), bookPages(out / "book.pdf"));
    // SLURM's output of every job beside the workflow's logs, none in the study's folder.
    std::string slurmLogs;
    for (const fs::directory_entry& entry : fs::directory_iterator(out / "logs/slurm"))
        slurmLogs += entry.path().filename().string() + "\n";
    for (const char* job :
         {"build_chunk-00000-", "build_chunk-00001-", "build_chunk-00002-", "join_book-"})
        EXPECT_NE(std::string::npos, slurmLogs.find(job)) << job << "\n" << slurmLogs;
    // sbatch names its output slurm-ID.out in the working folder unless told otherwise, so such a
    // file would mean that a job missed the log setting.
    for (const fs::directory_entry& entry : fs::directory_iterator(study))
        EXPECT_FALSE(entry.path().filename().string().starts_with("slurm-")) << entry.path();
}

}  // namespace
}  // namespace duplora
