/*
 * Turns an in-place editor entry into a byte value and builds the messages for rejected entries
 * and cells; ValidateHexByte asks HexDigitValue for the value of each character.
 */
#include "editors/HexByteText.h"

#include "link/Communication.h"

namespace quorvel {
namespace {

// Gives -1 for any character that is not a hex digit in either case, so the caller can reject the
// whole entry on it.
int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::int16_t ValidateHexByte(const std::string& sText) {
    // Capping the entry at two digits keeps the value within 0-255, for example "FF" gives 15 * 16
    // + 15 = 255, so the int16 cannot overflow; an empty entry skips the loop and gives 0.
    if (sText.size() > 2)
        return InvalidHexByte;
    std::int16_t value = 0;
    for (char c : sText) {
        const int digit = HexDigitValue(c);
        if (digit < 0)
            return InvalidHexByte;
        value = static_cast<std::int16_t>(value * 16 + digit);
    }
    return value;
}

std::string NotAValidHexByteMessage(const std::string& sText) {
    return sText + " is not a valid hex byte";
}

std::string CellNotAByteMessage(int address, const std::string& cellText) {
    // Two hex digits, as the address reads off the grid (row label, then column header).
    return "The cell for address " + HexByte(address) + " holds \"" + cellText +
           "\", which is not a valid hex byte. Nothing was written to the chip.";
}

} // namespace quorvel
