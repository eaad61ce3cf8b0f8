#include "drawing/PlotNumber.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace duplora {
namespace {

constexpr int kSignificantDigits = 7;

// The exponent part: E, a sign and at least two digits.
std::string exponentText(int exponent) {
    char text[16];
    std::snprintf(text, sizeof text, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return text;
}

// The exact decimal expansion of a finite, non-zero magnitude: its significant digits and the
// power of ten of the first. A single is m times 2 to the e with a 24-bit m, which is
// m times 5 to the -e over 10 to the -e: exact in 128 bits for the plot's numbers and most
// others. The rest goes through glibc, which prints every digit asked for exactly; 120
// digits hold the whole expansion of every single.
void exactExpansion(float magnitude, std::string& all, int& exponent) {
    int binaryExponent = 0;
    const float fraction = std::frexp(magnitude, &binaryExponent);
    const auto mantissa = static_cast<std::uint32_t>(std::ldexp(fraction, 24));
    const int e = binaryExponent - 24;
    if (e >= -44 && e <= 100) {
        unsigned __int128 number = mantissa;
        int fractionDigits = 0;
        if (e >= 0) {
            number <<= e;
        } else {
            for (fractionDigits = 0; fractionDigits < -e; ++fractionDigits)
                number *= 5;
        }
        char reversed[48];
        int count = 0;
        for (; number != 0; number /= 10)
            reversed[count++] = static_cast<char>('0' + static_cast<int>(number % 10));
        all.assign(std::make_reverse_iterator(reversed + count),
                   std::make_reverse_iterator(reversed));
        exponent = count - 1 - fractionDigits;
        return;
    }
    char expansion[160];
    std::snprintf(expansion, sizeof expansion, "%.120e", static_cast<double>(magnitude));
    all.clear();
    const char* cursor = expansion;
    for (; *cursor != 'e'; ++cursor)
        if (*cursor != '.')
            all += *cursor;
    exponent = std::atoi(cursor + 1);
}

// The magnitude of a finite, non-zero value as its seven significant digits and the power of
// ten of the first of them.
void roundedDigits(float magnitude, std::string& digits, int& exponent) {
    std::string all;
    exactExpansion(magnitude, all, exponent);
    if (all.size() <= kSignificantDigits)
        all.append(kSignificantDigits + 1 - all.size(), '0');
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
        std::string whole =
            digits.substr(0, static_cast<std::size_t>(std::min(count, exponent + 1)));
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
