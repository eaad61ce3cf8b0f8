#pragma once
#include <string>

namespace duplora {

// A number as the plot writes it: a space or "-", the magnitude with at most seven
// significant digits (the eighth digit of the exact decimal expansion rounds, five and up
// carrying into the seventh), fraction zeros and a bare point dropped, then one space.
// Every number a plot holds lies between -28 and 753 and is 0 or at least 1 in magnitude,
// so it reads as plain digits: 4 " 4 ", 87.2 " 87.2 ", -28 "-28 ". Magnitudes below 1 lose
// the digit before the point (" .5 "), and a number that needs more than seven digits
// before or after the point takes an exponent (" 1.234568E+07 ", " 1.5E-07 ").
std::string formatPlotNumber(float value);

}  // namespace duplora
