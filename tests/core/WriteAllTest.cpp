#include "core/WriteAll.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace duplora {
namespace {

// A pipe that does not wait fills after some 64 KiB; the rest goes once the reader has
// drained it, none lost and none twice.
TEST(WriteAll, WaitsForAFullPipeThatDoesNotWait) {
    int ends[2];
    ASSERT_EQ(0, ::pipe(ends));
    ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    std::string bytes;
    for (int index = 0; index < 300000; ++index)
        bytes += static_cast<char>('a' + index % 26);
    std::string received;
    std::thread reader([&] {
        char buffer[4096];
        for (ssize_t count; (count = ::read(ends[0], buffer, sizeof buffer)) > 0;)
            received.append(buffer, static_cast<std::size_t>(count));
    });
    EXPECT_EQ(0, writeAll(ends[1], bytes));
    ::close(ends[1]);
    reader.join();
    ::close(ends[0]);
    EXPECT_EQ(bytes, received);
}

TEST(WriteAll, GivesTheErrnoOfAFailedWrite) {
    int ends[2];
    ASSERT_EQ(0, ::pipe(ends));
    ::close(ends[1]);
    EXPECT_EQ(EBADF, writeAll(ends[1], "x"));
    EXPECT_EQ(0, writeAll(ends[1], ""));
    ::close(ends[0]);
}

}  // namespace
}  // namespace duplora
