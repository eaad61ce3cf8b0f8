#include "drawing/PlotNumber.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace duplora {
namespace {

constexpr int kSignificantDigits = 7;

// The exponent part: E, a sign and at least two digits.
std::string exponentText(int exponent) {
    char text[16];
    std::snprintf(text, sizeof text, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return text;
}

// The magnitude of a finite, non-zero value as its seven significant digits and the power of
// ten of the first of them.
void roundedDigits(float magnitude, std::string& digits, int& exponent) {
    // A single converts to a double exactly, and glibc prints every digit asked for exactly;
    // 120 digits hold the whole expansion of every single, so nothing is rounded here.
    char expansion[160];
    std::snprintf(expansion, sizeof expansion, "%.120e", static_cast<double>(magnitude));
    std::string all;
    const char* cursor = expansion;
    for (; *cursor != 'e'; ++cursor)
        if (*cursor != '.')
            all += *cursor;
    exponent = std::atoi(cursor + 1);
    digits = all.substr(0, kSignificantDigits);
    if (all[kSignificantDigits] >= '5') {
        int at = kSignificantDigits - 1;
        while (at >= 0 && digits[static_cast<std::size_t>(at)] == '9')
            digits[static_cast<std::size_t>(at--)] = '0';
        if (at < 0) {
            digits = "1" + digits.substr(0, kSignificantDigits - 1);
            ++exponent;
        } else {
            ++digits[static_cast<std::size_t>(at)];
        }
    }
    digits.erase(digits.find_last_not_of('0') + 1);
}

std::string magnitudeText(float magnitude) {
    if (magnitude == 0)
        return "0";
    if (std::isinf(magnitude))
        return "Inf";
    if (std::isnan(magnitude))
        return "NaN";
    std::string digits;
    int exponent = 0;
    roundedDigits(magnitude, digits, exponent);
    const int count = static_cast<int>(digits.size());
    if (exponent >= 0 && exponent < kSignificantDigits) {
        std::string whole = digits.substr(0, static_cast<std::size_t>(std::min(count, exponent + 1)));
        whole.append(static_cast<std::size_t>(std::max(0, exponent + 1 - count)), '0');
        if (count <= exponent + 1)
            return whole;
        return whole + "." + digits.substr(static_cast<std::size_t>(exponent + 1));
    }
    if (exponent < 0 && -exponent - 1 + count <= kSignificantDigits)
        return "." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    std::string mantissa = digits.substr(0, 1);
    if (count > 1)
        mantissa += "." + digits.substr(1);
    return mantissa + exponentText(exponent);
}

}  // namespace

std::string formatPlotNumber(float value) {
    std::string text(1, std::signbit(value) && value != 0 ? '-' : ' ');
    text += magnitudeText(std::fabs(value));
    text += ' ';
    return text;
}

}  // namespace duplora
