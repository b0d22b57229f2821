#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace quorvel::sim {

// CRC-8 of single-wire ROM IDs: polynomial x^8 + x^5 + x^4 + 1, bits taken least significant first
// (reflected polynomial 0x8C), starting from 0. A valid 8-byte ID has a CRC of 0 over all its bytes.
std::uint8_t Crc8(std::span<const std::uint8_t> bytes);

// The simulated chip's ROM ID: family code, six serial bytes, CRC of the first seven. The first serial
// byte doubles as the signed gain trim that the voltage conversion reads at 0x79, so it must stay small.
std::array<std::uint8_t, 8> DefaultRomId();

} // namespace quorvel::sim
