#pragma once

#include "Chip.h"
#include "FrameAssembler.h"

#include <cstdint>
#include <random>
#include <span>
#include <vector>

namespace quorvel::sim {

// Ways the board can misbehave, for exercising the host's error paths. "Every N" counts frames from 1,
// so the Nth, 2Nth, ... frame is hit; 0 switches a fault off.
struct FaultOptions {
    int dropEvery = 0;
    double dropRate = 0.0; // probability of dropping a reply, drawn from the seeded generator
    int corruptSyncEvery = 0;
    int delayMilliseconds = 0;
    int splitGapMilliseconds = 0;    // reply leaves in two-byte pieces this far apart
    int noiseEvery = 0;              // one to three noise bytes (never 0xAA) go out before the reply
    int vanishAfterFrames = 0;       // after answering this many frames the board is gone
    int returnAfterMilliseconds = 0; // ... and comes back this much later at the same link (0: never)
    int quietAfterFrames = 0;        // after answering this many frames the board answers nothing ...
    int quietForMilliseconds = 0;    // ... for this long, then answers again (0: for good)
    int dropAddress = -1;            // no reply to the reads and writes of this chip address ...
    int dropAddressCount = 0;        // ... only to the first this many of them (0: to all)

    bool operator==(const FaultOptions&) const = default;
};

// Bytes for the host and when they are due on the line.
struct Transmission {
    std::int64_t dueMilliseconds;
    std::vector<std::uint8_t> bytes;
};

// The serial interface board: turns each frame from the host into one access of the chip and answers
// with five bytes: sync, the command, the address, the value (read, or written) and 0.
class Board {
public:
    Board(Chip& chip, FaultOptions faults, std::uint32_t seed);

    std::vector<Transmission> Receive(std::span<const std::uint8_t> bytes, std::int64_t nowMilliseconds);
    void Expire(std::int64_t nowMilliseconds) { m_assembler.Expire(nowMilliseconds); }
    std::optional<std::int64_t> Deadline() const { return m_assembler.Deadline(); }

    std::uint64_t FramesReceived() const { return m_framesReceived; }
    // The board has answered its last frame (see FaultOptions::vanishAfterFrames).
    bool Vanished() const;
    // Plugged in again: it answers every frame from now on and does not vanish a second time.
    void Return() { m_returned = true; }

private:
    Frame Execute(const Frame& frame);
    void Deliver(Frame reply, std::int64_t nowMilliseconds, std::vector<Transmission>& out);
    static bool Hits(int every, std::uint64_t frameNumber);
    // An unpowered board, or one whose pack was pulled off: frames reach it and nothing happens.
    bool Quiet(std::int64_t nowMilliseconds);
    bool DropsAddress(const Frame& frame);
    double NextUniform();

    Chip& m_chip;
    FaultOptions m_faults;
    FrameAssembler m_assembler;
    std::mt19937 m_rng;
    std::uint64_t m_framesReceived = 0;
    std::int64_t m_lastDueMilliseconds = 0;
    bool m_returned = false;
    std::optional<std::int64_t> m_quietSinceMilliseconds;
    int m_addressFramesDropped = 0;
};

} // namespace quorvel::sim
