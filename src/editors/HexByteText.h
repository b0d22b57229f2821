#pragma once

#include <cstdint>
#include <string>

namespace quorvel {

// The mark ValidateHexByte gives an entry that is not a byte.
constexpr std::int16_t InvalidHexByte = 999;

// The byte an entry of the in-place editors stands for: at most two hex digits, either case; the
// empty entry counts as 0. Anything else (a blank, a sign, a third digit) gives InvalidHexByte.
std::int16_t ValidateHexByte(const std::string& sText);

// The message for a rejected entry: the entry as typed, then " is not a valid hex byte".
std::string NotAValidHexByteMessage(const std::string& sText);

// The message for a grid cell that cannot be written to the chip. Only an image file can put such
// a text into a grid; the whole command is refused before its first write, so that no page or RAM
// block is left half old, half new.
std::string CellNotAByteMessage(int address, const std::string& cellText);

} // namespace quorvel
