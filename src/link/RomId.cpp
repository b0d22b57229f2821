/*
 * Checks an eight-byte ROM ID read: RomIdCrc8 runs a bitwise CRC over the bytes, and both Valid
 * and Fault lean on CrcHolds, which needs the CRC over all eight bytes to come out zero.
 */
#include "link/RomId.h"

#include "link/Communication.h"

namespace quorvel {

std::uint8_t RomIdCrc8(std::span<const std::uint8_t> bytes) {
    constexpr std::uint8_t ReflectedPolynomial = 0x8C;
    std::uint8_t crc = 0;
    for (std::uint8_t byte : bytes) {
        for (int bit = 0; bit < 8; ++bit) {
            // The low bits of crc and data decide the feedback; shifting both right takes each
            // byte least significant bit first.
            const bool feedback = ((crc ^ byte) & 0x01) != 0;
            crc = static_cast<std::uint8_t>(crc >> 1);
            if (feedback)
                crc ^= ReflectedPolynomial;
            byte = static_cast<std::uint8_t>(byte >> 1);
        }
    }
    return crc;
}

bool RomIdReading::CrcHolds() const {
    return RomIdCrc8(bytes) == 0;
}

bool RomIdReading::Valid() const {
    return answered && bytes[0] != 0 && CrcHolds();
}

// The tests run in a fixed order, so an unanswered read is named before a bad CRC, and a bad CRC
// before family code 0.
std::string RomIdReading::Fault() const {
    if (!answered)
        return "not every byte was answered";
    if (!CrcHolds())
        return "its check byte does not match the other seven";
    if (bytes[0] == 0)
        return "family code 00 is no chip's";
    return {};
}

std::string RomIdReading::Text() const {
    std::string text;
    for (const std::uint8_t byte : bytes)
        text += HexByte(byte) + " ";
    return text;
}

} // namespace quorvel
