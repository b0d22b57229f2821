#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// Formats a number by a pattern such as "##00.00", "##0.000", "##00.0" or "##0000": "0" is a digit
// always shown, "#" a digit shown only when significant; the value is rounded half away from zero
// to the pattern's decimals and a negative value gets a leading "-" (a value that rounds to zero
// shows no sign). Rounding works on the shortest decimal text of the value, so a single such as
// 2.675f rounds as the 2.675 it reads as, not as the binary value just below it.
std::string FormatNumber(double value, std::string_view pattern);
std::string FormatNumber(float value, std::string_view pattern);

// The shortest decimal text of a single-precision value that reads back as the same value, with
// at most 7 significant digits: 298.25 -> "298.25", 298 -> "298", 0.1f -> "0.1". Very large or
// very small magnitudes use an exponent ("1.5E+07", "2E-05").
std::string SingleText(float value);

// "0".."9", "A".."F" as four binary digits ("A" -> "1010"); anything else, lower-case letters and the
// empty text included, gives "0000".
std::string HexDigitToBinary(std::string_view digit);

// A byte as eight binary digits, most significant first (0x2C -> "00101100"), built from its two
// upper-case hex digits.
std::string ByteToBinaryText(int value);

} // namespace quorvel
