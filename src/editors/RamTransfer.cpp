/*
 * Writes the chip's RAM one byte or all 32 bytes at a time, and starts the chip's copies between
 * RAM and flash page 0 by writing the control register. Each function fills a fresh WriteOutcome
 * and stops at the first write whose reply Answered rejects, recording it with StopAt; only the
 * RAM writes go on to ReadBackAndCompare.
 */
#include "editors/RamTransfer.h"

namespace quorvel {
namespace {

// Names the failed exchange in the outcome: address 5 gives "the write to address 05", since
// HexByte pads to two upper-case digits.
std::string WriteTo(int address) {
    return "the write to address " + HexByte(address);
}

} // namespace

WriteOutcome WriteRamByte(Communication& link, int address, int value) {
    WriteOutcome outcome;
    if (!Answered(link.WriteByte(address, value))) {
        StopAt(outcome, WriteTo(address), address, address);
        return outcome;
    }
    ReadBackAndCompare(link, address, {value}, outcome);
    return outcome;
}

WriteOutcome WriteRamBlock(Communication& link, const std::array<int, RamCommand::RamBytes>& values,
                           const ByteHook& beforeByte) {
    WriteOutcome outcome;
    const int last = RamCommand::RamBytes - 1;
    // Each address equals its array index, so address n takes values[n]; the hook sees each
    // address before its exchange.
    for (int address = 0; address <= last; ++address) {
        if (beforeByte)
            beforeByte(address);
        if (!Answered(link.WriteByte(address, values[static_cast<std::size_t>(address)]))) {
            StopAt(outcome, WriteTo(address), address, last);
            return outcome;
        }
    }
    ReadBackAndCompare(link, 0, std::vector<int>(values.begin(), values.end()), outcome);
    return outcome;
}

WriteOutcome CopyFlashPage0ToRam(Communication& link) {
    WriteOutcome outcome;
    if (!Answered(link.WriteByte(ChipAddress::Control, ControlCommand::FlashPage0ToRam)))
        StopAt(outcome, "the transfer command",
               "The RAM may not hold flash page 0, so it was not read into the grid.");
    return outcome;
}

WriteOutcome CopyRamToFlashPage0(Communication& link) {
    WriteOutcome outcome;
    // The page-0 open has to come first because the chip takes the transfer only right after it,
    // so a failed open returns before the transfer is sent.
    if (!Answered(link.WriteByte(ChipAddress::Control, ControlCommand::OpenPage))) {
        StopAt(outcome, "the page 0 command", "Flash page 0 was not changed.");
        return outcome;
    }
    if (!Answered(link.WriteByte(ChipAddress::Control, ControlCommand::RamToFlashPage0)))
        StopAt(outcome, "the transfer command", "Flash page 0 may not hold the RAM's bytes.");
    return outcome;
}

} // namespace quorvel
