#pragma once
#include <cstddef>

namespace duplora {

// The columns of the text screen, and so the bases the program shows, edits, plots and saves
// at a time (the window), the columns an editor works in, and the width every view record is
// padded to.
inline constexpr int kColumns = 80;
// The rows of the text screen.
inline constexpr int kRows = 25;
// The longest text the program builds or holds; one character more is error 5.
inline constexpr std::size_t kMaxTextLength = 32767;

}  // namespace duplora
