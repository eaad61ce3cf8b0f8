#pragma once
#include <cmath>

namespace duplora {

// The nearest integer, halves to the even neighbour (2.5 gives 2, -0.5 gives 0), whatever
// rounding mode the process is in. The value must lie well inside the range of int.
inline int roundHalfEven(double value) {
    double below = std::floor(value);
    double fraction = value - below;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0))
        below += 1.0;
    return static_cast<int>(below);
}

}  // namespace duplora
