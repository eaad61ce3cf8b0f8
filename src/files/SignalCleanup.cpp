#include "files/SignalCleanup.h"

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

namespace duplora {
namespace {

// Every signal whose default action ends the tool and that a user, a shell, a pipe or a batch
// system sends: a closed pipe after -o -, a CPU or file size limit, kill -USR1.
constexpr int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1,
                                  SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU, SIGXFSZ};

// Enough for every thread of the most windows made at once (-j 256) and a book.
constexpr int kSlots = 512;
// A handler's wait for a name being made: the few calls that make a file take far less, even
// on a loaded machine where the thread making it waits its turn for a processor, and a
// file system that takes longer than this to make a file is hung.
constexpr long kMakingWaitNs = 10'000'000'000L;
// The handler sleeps between its looks, so that the thread it waits for can run.
constexpr long kMakingLookNs = 200'000;

enum SlotState : int { kFree = 0, kMaking = 1, kReady = 2 };

struct Slot {
    std::atomic<int> state{kFree};
    int folderFd = -1;
    char name[32] = {};
};

Slot slots[kSlots];
// Set by the handler before it looks at the table: a file begun after that is never made.
std::atomic<bool> ending{false};

long monotonicNs() {
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000'000L + now.tv_nsec;
}

void removeAndEnd(int signalNumber) {
    // Sequentially consistent, as the places taken in begin and their look at this flag:
    // either a place taken is seen below, or its taker sees the flag and makes no file.
    ending.store(true);
    const long deadline = monotonicNs() + kMakingWaitNs;
    for (Slot& slot : slots) {
        while (slot.state.load() == kMaking && monotonicNs() < deadline) {
            const struct timespec look {0, kMakingLookNs};
            ::nanosleep(&look, nullptr);
        }
        if (slot.state.load() == kReady)
            ::unlinkat(slot.folderFd, slot.name, 0);
    }
    // SA_RESETHAND has put the default action back: the process ends by the signal.
    ::raise(signalNumber);
}

sigset_t endingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signalNumber : kEndingSignals)
        sigaddset(&set, signalNumber);
    return set;
}

}  // namespace

void removeTemporaryFilesOnSignals() {
    struct sigaction action {};
    action.sa_handler = removeAndEnd;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : kEndingSignals) {
        struct sigaction previous {};
        // A signal ignored by the parent (nohup) stays ignored.
        if (::sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signalNumber, &action, nullptr);
    }
}

void TemporaryFileEntry::begin(int folderFd) {
    forget();
    const sigset_t set = endingSignals();
    blocked_ = ::pthread_sigmask(SIG_BLOCK, &set, &previous_) == 0;
    for (int index = 0; index < kSlots; ++index) {
        int free = kFree;
        if (slots[index].state.compare_exchange_strong(free, kMaking)) {
            slots[index].folderFd = folderFd;
            slot_ = index;
            break;
        }
    }
    // The handler of another thread has looked at the table or is looking at it: a place
    // taken before it began is waited for, one taken after would be missed, so the file is
    // not made; the process ends in a moment.
    if (ending.load()) {
        if (slot_ >= 0)
            slots[slot_].state.store(kFree);
        for (;;)
            ::pause();
    }
}

void TemporaryFileEntry::made(const std::string& name) {
    if (slot_ >= 0) {
        Slot& slot = slots[slot_];
        if (!name.empty() && name.size() < sizeof slot.name) {
            std::memcpy(slot.name, name.c_str(), name.size() + 1);
            slot.state.store(kReady, std::memory_order_release);
        } else {
            slot.state.store(kFree, std::memory_order_release);
            slot_ = -1;
        }
    }
    if (blocked_)
        ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    blocked_ = false;
}

void TemporaryFileEntry::forget() {
    if (blocked_)
        made(std::string());
    if (slot_ >= 0)
        slots[slot_].state.store(kFree, std::memory_order_release);
    slot_ = -1;
}

}  // namespace duplora
