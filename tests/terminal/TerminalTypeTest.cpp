#include "terminal/TerminalType.h"

#include <string>

#include <gtest/gtest.h>

namespace duplora {
namespace {

struct TypeCase {
    const char* own;
    const char* used;
};
// xterm, linux and screen are described on every Debian machine (ncurses-base); the others
// are not, or not here.
// clang-format off
constexpr TypeCase kTypeCases[] = {
    {"xterm", "xterm"},
    {"linux", "linux"},
    {"screen", "screen"},
    {"duplora-no-such-terminal", "xterm-256color"},
    {"", "xterm-256color"},
    {"../../etc/passwd", "xterm-256color"},
};
// clang-format on

TEST(UsableTerminalType, OwnTypeWhereDescribedElseACloseOne) {
    for (const auto& c : kTypeCases)
        EXPECT_EQ(c.used, usableTerminalType(c.own)) << c.own;
}

}  // namespace
}  // namespace duplora
