#pragma once

#include "link/ChipMap.h"
#include "link/PollingControl.h"
#include "link/ProgramValues.h"
#include "link/RomId.h"
#include "link/SerialLink.h"
#include "platform/Runtime.h"

#include <array>
#include <cstdint>
#include <string>

namespace quorvel {

// Result codes of every chip access.
namespace ResultCode {
constexpr std::int16_t InSync = 0;   // a reply came and its first byte is the sync byte
constexpr std::int16_t SyncLost = 1; // a reply came but its first byte is not the sync byte
constexpr std::int16_t NoReply = 98; // nothing came within the reply wait
} // namespace ResultCode

// Two upper-case hex digits of a byte ("0A", "FF").
std::string HexByte(int value);

// Every chip access is one exchange with the interface board: a five-byte frame, a wait, and a
// judgement of the bytes that arrived meanwhile. The wait runs its full CommDelay, or with the fast
// link ends once the whole reply is in.
class Communication {
public:
    static constexpr int ReplySize = 5;     // bytes in one reply of the board
    static constexpr int ValueByte = 4;     // the reply byte that carries a byte read
    static constexpr int RomIdAttempts = 3; // reads of the ROM ID before it counts as unread

    Communication(SerialLink& comm, Runtime& runtime, ProgramValues& values, const ScanState& scan);

    void SendFrame(std::int16_t FrameLength, std::int16_t ReplyLength);
    // `value` is set only from a reply in sync that is one whole reply; after any other outcome
    // it is left as it was and the result says why (no reply, or sync lost).
    std::int16_t ReadByte(int address, int& value);
    std::int16_t WriteByte(int address, int value);
    std::int16_t SendCommandR();
    // A 16-bit pair, low byte at `address`: high, low, high again, and the low byte once more when
    // the two high reads disagree (the counter carried between them). Fails when any read fails.
    std::int16_t ReadWord(int address, int& high, int& low, int& word);
    // Appends count bytes as hex pairs, each followed by a tab, except the sixteenth, which is
    // followed by a carriage return (the grids paste tab = next column, return = next row).
    // Fails when any read fails.
    std::int16_t ReadByteRange(int start, int count, std::string& text);
    // The eight ROM ID bytes, lowest address first, read again while they do not make a valid ID
    // (a lost reply, a byte that fails the CRC), `attempts` times in all at most. A good first read
    // is eight frames, as ever; what the last read gave when none was good.
    RomIdReading ReadIDRom(int attempts = RomIdAttempts);

    std::uint8_t CommandByte = 0;
    // Parameter slots 1..5 (index 0 unused). Slots keep what the last operation left in them, so a
    // read carries the value of the most recent write in slot 2.
    std::array<int, 6> FrameParams{};

private:
    static constexpr std::int16_t FrameSize = 5;

    std::int16_t Exchange();
    void AwaitReply(bool chipAtWork, std::uint64_t fillsBeforeFrame);

    SerialLink& m_comm;
    Runtime& m_runtime;
    ProgramValues& m_values;
    const ScanState& m_scan;
};

} // namespace quorvel
