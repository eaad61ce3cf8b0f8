// Times whole processes without a shell in between: each command given (separated by "--")
// runs RUNS times, the commands interleaved, started with posix_spawn and waited for with
// wait4. Prints, per command, the median wall time, the median CPU time (user + system) and
// the largest peak resident memory, then each command's median wall time as a ratio to the
// last command's, the peer. Standard output and error of the commands go to /dev/null.
//   ProcessTimer RUNS OURS... -- PEER...
//   ProcessTimer 21 build/duplora-build g.fa:chr1:1-80 -o - -- samtools faidx g.fa chr1:1-80
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace {

struct Run {
    double wallMs = 0;
    double cpuMs = 0;
    long peakKb = 0;
};

double nowMs() {
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double milliseconds(const timeval& time) {
    return time.tv_sec * 1e3 + time.tv_usec / 1e3;
}

bool runOnce(std::vector<char*>& command, Run& run) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const double start = nowMs();
    int failed = posix_spawnp(&child, command[0], &actions, nullptr, command.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        return false;
    int status = 0;
    rusage usage {};
    if (wait4(child, &status, 0, &usage) != child)
        return false;
    run.wallMs = nowMs() - start;
    run.cpuMs = milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
    run.peakKb = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[(values.size() - 1) / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: ProcessTimer RUNS COMMAND... [-- COMMAND...]...\n", stderr);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    std::vector<std::vector<char*>> commands(1);
    for (int index = 2; index < argc; ++index) {
        if (std::strcmp(argv[index], "--") == 0) {
            commands.emplace_back();
            continue;
        }
        commands.back().push_back(argv[index]);
    }
    for (auto& command : commands)
        command.push_back(nullptr);
    std::vector<std::vector<Run>> results(commands.size());
    for (int round = 0; round < runs; ++round) {
        for (std::size_t index = 0; index < commands.size(); ++index) {
            Run run;
            if (!runOnce(commands[index], run)) {
                std::fprintf(stderr, "%s failed\n", commands[index][0]);
                return 1;
            }
            results[index].push_back(run);
        }
    }
    std::vector<double> medians;
    for (std::size_t index = 0; index < commands.size(); ++index) {
        std::vector<double> wall;
        std::vector<double> cpu;
        long peak = 0;
        for (const Run& run : results[index]) {
            wall.push_back(run.wallMs);
            cpu.push_back(run.cpuMs);
            peak = std::max(peak, run.peakKb);
        }
        medians.push_back(median(wall));
        std::string name;
        for (char** word = commands[index].data(); *word; ++word)
            name += std::string(name.empty() ? "" : " ") + *word;
        std::printf("%3d runs  wall %9.3f ms  cpu %9.3f ms  peak %8ld KB  %s\n", runs,
                    medians.back(), median(cpu), peak, name.c_str());
    }
    for (std::size_t index = 0; index + 1 < commands.size(); ++index)
        std::printf("wall ratio to the last: %.3f\n", medians[index] / medians.back());
    return 0;
}
