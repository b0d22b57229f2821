/*
 * Turns numbers into decimal text. FormatNumber reads a pattern into a minimum count of integer
 * digits and a count of decimals, takes the shortest fixed-point text of the value's magnitude
 * from std::to_chars, and rounds that text digit by digit with a carry; the sign is added only
 * when the rounded text is not all zeros. SingleText looks for the fewest significant digits, up
 * to 7, that read back as the same float, then lays out the digits either plainly or with an
 * exponent. The binary helpers turn each upper-case hex digit into four binary digits, and a
 * byte's two hex digits come from HexByte.
 */
#include "monitor/NumberFormat.h"

#include "link/Communication.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace quorvel {

namespace {

// A parsed pattern: how many integer digits are always shown, and how many digits follow the
// point.
struct Pattern {
    int minIntegerDigits = 0;
    int decimals = 0;
};

// Before the dot only '0' counts, because '#' adds no minimum; after it both '0' and '#' count as
// decimals. "##00.00" gives 2 and 2, and "##0000" has no dot, so it gives 4 and 0.
Pattern ParsePattern(std::string_view pattern) {
    Pattern parsed;
    const std::size_t dot = pattern.find('.');
    const std::string_view integerPart = pattern.substr(0, dot);
    parsed.minIntegerDigits = static_cast<int>(std::count(integerPart.begin(), integerPart.end(), '0'));
    if (dot != std::string_view::npos) {
        const std::string_view fraction = pattern.substr(dot + 1);
        parsed.decimals = static_cast<int>(
            std::count_if(fraction.begin(), fraction.end(), [](char c) { return c == '0' || c == '#'; }));
    }
    return parsed;
}

// Also serves as the text when to_chars fails; a NaN is checked first because it is neither below
// nor above zero.
std::string NonFinite(double value) {
    if (std::isnan(value))
        return "NaN";
    return value < 0 ? "-Inf" : "Inf";
}

// `fixed` is the shortest fixed-point text of the magnitude (no sign, no exponent).
std::string Apply(std::string_view fixed, bool negative, const Pattern& pattern) {
    const std::size_t dot = fixed.find('.');
    std::string integer(fixed.substr(0, dot));
    std::string fraction(dot == std::string_view::npos ? std::string_view{} : fixed.substr(dot + 1));
    const auto decimals = static_cast<std::size_t>(pattern.decimals);

    bool roundUp = false;
    // Only the first dropped digit decides, which rounds the magnitude half up and so the signed
    // value half away from zero: "2.675" at 2 decimals drops '5', keeps "67" and rounds up to
    // "2.68".
    if (fraction.size() > decimals) {
        roundUp = fraction[decimals] >= '5';
        fraction.resize(decimals);
    }
    fraction.resize(decimals, '0');
    if (roundUp) {
        // The carry runs through the integer and fraction digits together. "9.996" at 2 decimals
        // gives "999", every '9' becomes '0', a '1' is put in front to make "1000", and the split
        // at 2 gives "10" and "00".
        std::string digits = integer + fraction;
        int position = static_cast<int>(digits.size()) - 1;
        while (position >= 0 && digits[static_cast<std::size_t>(position)] == '9')
            digits[static_cast<std::size_t>(position--)] = '0';
        if (position < 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[static_cast<std::size_t>(position)];
        integer = digits.substr(0, digits.size() - decimals);
        fraction = digits.substr(digits.size() - decimals);
    }

    // Leading zeros are stripped before padding to the minimum. With no '0' before the dot in the
    // pattern, a value under 1 is shown with no integer digit at all.
    integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
    if (static_cast<int>(integer.size()) < pattern.minIntegerDigits)
        integer.insert(0, static_cast<std::size_t>(pattern.minIntegerDigits) - integer.size(), '0');

    // The sign is decided after rounding: -0.004 with "##0.00" gives "0.00", and -0.0 (signbit
    // set) never gets a "-".
    const bool nonZero = (integer + fraction).find_first_not_of('0') != std::string::npos;
    std::string text = negative && nonZero ? "-" : "";
    text += integer;
    if (decimals > 0)
        text += "." + fraction;
    return text;
}

template <typename Real> std::string FormatReal(Real value, std::string_view pattern) {
    if (!std::isfinite(value))
        return NonFinite(static_cast<double>(value));
    // The buffer is large enough for the fixed text of any finite double, whose integer part can
    // run to 309 digits.
    std::array<char, 400> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                            std::chars_format::fixed);
    if (error != std::errc{})
        return NonFinite(static_cast<double>(value));
    return Apply(std::string_view(buffer.data(), static_cast<std::size_t>(end - buffer.data())),
                 std::signbit(value), ParsePattern(pattern));
}

} // namespace

std::string FormatNumber(double value, std::string_view pattern) {
    return FormatReal(value, pattern);
}

std::string FormatNumber(float value, std::string_view pattern) {
    return FormatReal(value, pattern);
}

std::string SingleText(float value) {
    if (!std::isfinite(value))
        return NonFinite(static_cast<double>(value));
    // -0.0f compares equal to 0.0f, so it also gives "0".
    if (value == 0.0f)
        return "0";
    const float magnitude = std::fabs(value);

    // The fewest significant digits (at most 7) that read back as the same single.
    std::array<char, 64> buffer{};
    std::string_view scientific;
    // Each pass prints digits - 1 decimals in scientific form and parses it back. For 298.25 the
    // passes give "3e+02", "3.0e+02" and so on until "2.9825e+02" matches. If no pass matches, the
    // 7-digit text is the one used.
    for (int digits = 1; digits <= 7; ++digits) {
        const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                                std::chars_format::scientific, digits - 1);
        if (error != std::errc{})
            return NonFinite(static_cast<double>(value));
        scientific = std::string_view(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
        float back = 0.0f;
        std::from_chars(scientific.data(), scientific.data() + scientific.size(), back);
        if (back == magnitude)
            break;
    }

    const std::size_t e = scientific.find('e');
    std::string mantissa;
    for (char c : scientific.substr(0, e))
        if (c != '.')
            mantissa += c;
    // Drops trailing zeros but always keeps the first digit: "3.0e+02" gives the mantissa "3".
    mantissa.erase(std::max<std::size_t>(1, mantissa.find_last_not_of('0') + 1));
    const int exponent = std::atoi(std::string(scientific.substr(e + 1)).c_str());

    std::string text = value < 0 ? "-" : "";
    // Large and small exponents use E notation with at least two exponent digits: mantissa "15"
    // with exponent 7 gives "1.5E+07", and "2" with exponent -5 gives "2E-05".
    if (exponent >= 7 || exponent < -4) {
        text += mantissa.substr(0, 1);
        if (mantissa.size() > 1)
            text += "." + mantissa.substr(1);
        const int shown = std::abs(exponent);
        text += exponent < 0 ? "E-" : "E+";
        text += (shown < 10 ? "0" : "") + std::to_string(shown);
        return text;
    }
    // Exponent -2 with mantissa "15" gives "0." plus one '0' plus "15", which is "0.015".
    if (exponent < 0)
        return text + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + mantissa;
    // 298.25 has exponent 2, so it has 3 integer digits and is split as "298.25"; mantissa "15"
    // with exponent 6 is padded to "1500000".
    const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
    if (mantissa.size() <= integerDigits)
        return text + mantissa + std::string(integerDigits - mantissa.size(), '0');
    return text + mantissa.substr(0, integerDigits) + "." + mantissa.substr(integerDigits);
}

std::string HexDigitToBinary(std::string_view digit) {
    static constexpr std::string_view Digits = "0123456789ABCDEF";
    if (digit.size() != 1)
        return "0000";
    const std::size_t value = Digits.find(digit[0]);
    if (value == std::string_view::npos)
        return "0000";
    std::string bits(4, '0');
    // The digit's position in Digits is its value, and the mask walks from 8 down to 1: "A" has
    // position 10 and gives "1010".
    for (int bit = 0; bit < 4; ++bit)
        if (value & (8u >> bit))
            bits[static_cast<std::size_t>(bit)] = '1';
    return bits;
}

std::string ByteToBinaryText(int value) {
    // Only the low byte is kept, so 300 is shown as 0x2C and gives "00101100".
    const std::string hex = HexByte(value & 0xFF);
    return HexDigitToBinary(hex.substr(0, 1)) + HexDigitToBinary(hex.substr(1, 1));
}

} // namespace quorvel
