#pragma once
#include <string_view>

namespace duplora {

// Writes every byte to the descriptor: again after a signal broke a write off (EINTR) and,
// on a descriptor that does not wait, after waiting until it takes more (EAGAIN). Returns 0,
// or the errno of the write that failed. The one write loop of the program: the terminal's
// output and the files' both go through it, so it lives in the ground, below both.
int writeAll(int fd, std::string_view bytes);

}  // namespace duplora
