/*
 * Turns the battery register bytes into millivolt figures and reads those bytes over the link.
 * ConvertVoltage builds an 11-bit count from the low three bits of BATH and all of BATL. It scales
 * that count by 2.44 mV for the raw figure and by 2.44 plus the signed gain trim for the
 * uncorrected one. It then subtracts a signed offset taken from BATH bits 3..7. ReadVoltage reads
 * the three bytes, converts them starting from the offset the caller passes in, and writes every
 * figure back.
 */
#include "monitor/VoltageConversion.h"

#include "link/Communication.h"

#include <cstdio>

namespace quorvel {

namespace {

constexpr double MillivoltsPerCount = 2.44;
constexpr double GainTrimStep = 0.001; // the trim counts thousandths of a millivolt per count

// Upper-case hex without leading zeros: the register text never pads (0x0A shows as "A").
std::string UnpaddedHex(int value) {
    char text[8];
    // Masking to a byte keeps the text to at most two digits, so the 8-byte buffer always
    // suffices.
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value) & 0xFFu);
    return text;
}

} // namespace

std::int16_t ByteToSigned(int byte) {
    // For example, 0xF6 is 246, which becomes 246 - 256 = -10.
    const int value = byte & 0xFF;
    return static_cast<std::int16_t>(value >= 0x80 ? value - 0x100 : value);
}

VoltageReading ConvertVoltage(int bath, int batl, int trim, std::int16_t offsetStart) {
    bath &= 0xFF;
    batl &= 0xFF;
    VoltageReading reading;
    // With BATH 0x9D and BATL 0x40, the count is (0x9D & 7) * 256 + 64 = 5 * 256 + 64 = 1344; the
    // largest possible count is 2047.
    const float count = static_cast<float>((bath & 0x07) * 256 + batl);

    // A trim byte of 0xF6 gives -10 * 0.001 = -0.010 mV per count.
    reading.gainCorrection =
        static_cast<float>(static_cast<double>(static_cast<float>(ByteToSigned(trim))) * GainTrimStep);
    reading.registerText = UnpaddedHex(bath) + " " + UnpaddedHex(batl);
    // With the example count, raw = 1344 * 2.44 = 3279.36 mV.
    reading.rawVoltage = static_cast<float>(static_cast<double>(count) * MillivoltsPerCount);
    const double factor = static_cast<double>(reading.gainCorrection) + MillivoltsPerCount;
    // With the example trim, the factor is 2.43, so uncorrected = 1344 * 2.43 = 3265.92 mV.
    const float uncorrected = static_cast<float>(static_cast<double>(count) * factor);

    // Offset magnitude OS3..OS0 in bits 6..3, its sign in bit 7, in steps of 8 mV.
    int offset = offsetStart;
    // For BATH 0x9D, bits 0x10 and 0x08 are set, giving 2 + 1 = 3. Bit 0x80 then makes it -3, and
    // the offset voltage is -24 mV.
    if (bath & 0x40)
        offset += 8;
    if (bath & 0x20)
        offset += 4;
    if (bath & 0x10)
        offset += 2;
    if (bath & 0x08)
        offset += 1;
    if (bath & 0x80)
        offset = -offset;
    reading.offsetVoltage = static_cast<std::int16_t>(offset * 8);

    // Subtracting the negative example offset raises the figure: 3265.92 + 24 = 3289.92 mV.
    reading.correctedVoltage = uncorrected - static_cast<float>(reading.offsetVoltage);
    return reading;
}

std::int16_t ReadVoltage(Communication& link, float& rawVoltage, std::int16_t& offsetVoltage,
                         float& correctedVoltage, std::string& registerText, float& gainCorrection) {
    // These start at 0, so a read that leaves its byte untouched converts as 0.
    int bath = 0;
    int batl = 0;
    int trim = 0;
    // A braced list is evaluated left to right, so the reads always run BATH, BATL, then trim, and
    // all three run even after a failure.
    const std::int16_t results[] = {link.ReadByte(ChipAddress::BatteryHigh, bath),
                                    link.ReadByte(ChipAddress::BatteryLow, batl),
                                    link.ReadByte(ChipAddress::GainTrim, trim)};
    // The first code that is not InSync sticks; later codes are ignored.
    std::int16_t result = ResultCode::InSync;
    for (const std::int16_t code : results)
        if (result == ResultCode::InSync)
            result = code;
    // offsetVoltage goes in as the accumulation start and comes back as the new offset.
    const VoltageReading reading = ConvertVoltage(bath, batl, trim, offsetVoltage);
    rawVoltage = reading.rawVoltage;
    offsetVoltage = reading.offsetVoltage;
    correctedVoltage = reading.correctedVoltage;
    registerText = reading.registerText;
    gainCorrection = reading.gainCorrection;
    return result;
}

} // namespace quorvel
