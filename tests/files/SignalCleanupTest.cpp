#include "files/SignalCleanup.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/TempDir.h"

namespace duplora {
namespace {

// A file whose thread is between making it and naming it in the table when the signal comes
// is waited for and removed, however long that thread waits for a processor: on a loaded
// machine it may wait longer than any count of turns of a busy loop.
TEST(SignalCleanupDeathTest, AFileStillBeingMadeWhenTheSignalComesIsRemoved) {
    TempDir folder;
    const std::filesystem::path made = folder.path() / ".duplora-slowly";
    EXPECT_EXIT(
        {
            removeTemporaryFilesOnSignals();
            const int folderFd = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY);
            std::atomic<bool> begun{false};
            std::thread maker([&] {
                TemporaryFileEntry entry;
                entry.begin(folderFd);
                const int fd = ::openat(folderFd, made.filename().c_str(),
                                        O_WRONLY | O_CREAT | O_EXCL, 0600);
                begun = true;
                std::this_thread::sleep_for(std::chrono::seconds(1));
                entry.made(made.filename().string());
                ::close(fd);
                for (;;)
                    ::pause();
            });
            while (!begun)
                std::this_thread::yield();
            // The maker holds the signals back while it makes the file: this thread takes it.
            ::kill(::getpid(), SIGTERM);
            for (;;)
                ::pause();
        },
        testing::KilledBySignal(SIGTERM), "");
    EXPECT_FALSE(std::filesystem::exists(made));
}

}  // namespace
}  // namespace duplora
