#pragma once

#include <cstdint>
#include <string>

namespace quorvel {

class Communication;

// The two's-complement reading of a byte: 0..127 unchanged, 128..255 as value - 256.
std::int16_t ByteToSigned(int byte);

// The four voltage figures of the register page and the hex text the data log records.
struct VoltageReading {
    float rawVoltage = 0.0f;        // mV
    std::int16_t offsetVoltage = 0; // mV, -120..+120 in steps of 8
    float correctedVoltage = 0.0f;  // mV
    std::string registerText;       // hex of BATH, a blank, hex of BATL, no padding ("9D 40", "8C F")
    float gainCorrection = 0.0f;    // mV per count
};

// The conversion of BATH, BATL and the gain trim (0x79). The offset is accumulated onto
// `offsetStart`, as the chip's routine always did; the polling tick passes 0. The precision of
// each step is part of the result: products are formed in double and stored as singles.
VoltageReading ConvertVoltage(int bath, int batl, int trim, std::int16_t offsetStart = 0);

// Reads BATH (0x72), BATL (0x71) and the gain trim (0x79) in that order and converts them; a read
// that fails counts as 0. The result is that of the first read that failed (InSync when none did):
// figures converted from a failed read are no reading.
std::int16_t ReadVoltage(Communication& link, float& rawVoltage, std::int16_t& offsetVoltage,
                         float& correctedVoltage, std::string& registerText, float& gainCorrection);

} // namespace quorvel
