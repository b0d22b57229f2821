#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace quorvel {

// CRC-8 of single-wire ROM IDs: polynomial x^8 + x^5 + x^4 + 1 taken least significant bit first
// (0x8C reflected), starting from 0. Over the seven ID bytes it gives the eighth; over all eight, 0.
std::uint8_t RomIdCrc8(std::span<const std::uint8_t> bytes);

// The chip's eight ROM ID bytes as one read of 0x78..0x7F left them.
struct RomIdReading {
    std::array<std::uint8_t, 8> bytes{};
    // Every one of the eight reads was answered in sync; a byte that was not holds the byte read
    // before it, as the reads always kept it.
    bool answered = false;

    // The ID is the chip's: every byte came, the last is the CRC of the first seven, and the family
    // code in the first is not 0. Eight zero bytes pass the CRC, but a board with no chip behind it
    // can answer zeros, and no device has family code 0.
    bool Valid() const;
    bool CrcHolds() const;
    // Why an ID is not valid, in words ("not every byte was answered"); empty when it is.
    std::string Fault() const;
    // Eight two-digit hex bytes, each followed by a blank, lowest address first.
    std::string Text() const;
};

} // namespace quorvel
