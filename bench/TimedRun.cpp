// The clock and the memory gauge of the whole-run benchmark scripts (bench/lib.sh):
//   TimedRun RESULT COMMAND [ARGUMENT]...
// runs the command as a child with this process's standard streams and writes
// "NANOSECONDS KILOBYTES" to the file RESULT: the wall time from just before the child is
// made to just after it has ended, and the child's peak resident memory. It exits with the
// command's status. Timing from inside one process that starts the command directly keeps
// the shell's own work (starting date and /usr/bin/time around every run, some 4 ms) out
// of the figures, so that ratios of runs of a few milliseconds stay true.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <cstdio>

extern char** environ;

namespace {

long long nowNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: TimedRun RESULT COMMAND [ARGUMENT]...\n");
        return 2;
    }
    const long long start = nowNanoseconds();
    pid_t child = 0;
    if (const int failure = posix_spawnp(&child, argv[2], nullptr, nullptr, argv + 2, environ)) {
        std::fprintf(stderr, "TimedRun: cannot start %s (error %d)\n", argv[2], failure);
        return 127;
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) {
        std::perror("TimedRun: wait4");
        return 127;
    }
    const long long elapsed = nowNanoseconds() - start;
    std::FILE* result = std::fopen(argv[1], "w");
    if (!result || std::fprintf(result, "%lld %ld\n", elapsed, usage.ru_maxrss) < 0 ||
        std::fclose(result) != 0) {
        std::perror("TimedRun: the result file");
        return 127;
    }
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}
