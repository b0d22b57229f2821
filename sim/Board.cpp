/*
 * Simulates the board's end of the line: Receive cuts the host's bytes into frames, counts each
 * one, lets the chip execute it and turns the reply into timed transmissions. The fault options
 * decide, frame by frame, whether the board has vanished, stays quiet, drops a reply, spoils its
 * sync byte, puts noise in front, delays it or splits it. The frame count, the start of quiet, the
 * count of dropped address frames, the last due time and the random generator persist across
 * calls. The fault pattern therefore depends on the seed and on the order of every call before.
 */
#include "Board.h"

#include <algorithm>

namespace quorvel::sim {

namespace {
// Keeps the fault generator's sequence apart from the chip's reading noise under the same seed.
constexpr std::uint32_t kFaultStreamSalt = 0x9E3779B9u;
constexpr std::uint8_t kCorruptedSync = 0x55;
constexpr std::size_t kSplitPieceBytes = 2;
} // namespace

Board::Board(Chip& chip, FaultOptions faults, std::uint32_t seed)
    : m_chip(chip), m_faults(faults), m_rng(seed ^ kFaultStreamSalt) {}

bool Board::Vanished() const {
    // The check runs before the count goes up, so with vanishAfterFrames 3 the fourth frame and
    // every later one is neither counted nor answered; zero or less turns this off.
    return !m_returned && m_faults.vanishAfterFrames > 0 &&
           m_framesReceived >= static_cast<std::uint64_t>(m_faults.vanishAfterFrames);
}

bool Board::Hits(int every, std::uint64_t frameNumber) {
    // Frame numbers start at 1 because Receive counts a frame before Deliver runs, so an every of
    // 3 hits frames 3, 6 and 9.
    return every > 0 && frameNumber % static_cast<std::uint64_t>(every) == 0;
}

bool Board::Quiet(std::int64_t nowMilliseconds) {
    // Quiet begins only with the frame after quietAfterFrames, and the time of that frame marks
    // its start; a quietForMilliseconds of zero or less keeps it quiet for good.
    if (m_faults.quietAfterFrames <= 0 ||
        m_framesReceived <= static_cast<std::uint64_t>(m_faults.quietAfterFrames))
        return false;
    if (!m_quietSinceMilliseconds)
        m_quietSinceMilliseconds = nowMilliseconds;
    return m_faults.quietForMilliseconds <= 0 ||
           nowMilliseconds - *m_quietSinceMilliseconds < m_faults.quietForMilliseconds;
}

bool Board::DropsAddress(const Frame& frame) {
    const bool addressed = frame[1] == CommandRead || frame[1] == CommandWrite;
    // A negative dropAddress turns this off, and only read and write frames carry an address to
    // compare.
    if (m_faults.dropAddress < 0 || !addressed || frame[2] != m_faults.dropAddress)
        return false;
    if (m_faults.dropAddressCount > 0 && m_addressFramesDropped >= m_faults.dropAddressCount)
        return false;
    ++m_addressFramesDropped;
    return true;
}

double Board::NextUniform() {
    return m_rng() / 4294967296.0;
}

std::vector<Transmission> Board::Receive(std::span<const std::uint8_t> bytes, std::int64_t nowMilliseconds) {
    std::vector<Transmission> out;
    for (const Frame& frame : m_assembler.Push(bytes, nowMilliseconds)) {
        if (Vanished())
            break;
        ++m_framesReceived;
        if (Quiet(nowMilliseconds))
            continue;
        const bool dropReply = DropsAddress(frame);
        // The chip executes the frame even when its reply is dropped, so a write still changes
        // memory.
        const Frame reply = Execute(frame);
        if (!dropReply)
            Deliver(reply, nowMilliseconds, out);
    }
    return out;
}

Frame Board::Execute(const Frame& frame) {
    const std::uint8_t command = frame[1];
    const std::uint8_t address = frame[2];
    std::uint8_t value = 0;
    switch (command) {
    case CommandRead:
        value = m_chip.Read(address);
        break;
    case CommandWrite:
        m_chip.Write(address, frame[3]);
        value = frame[3];
        break;
    case CommandReset:
        // The reset pulse on the single-wire bus also wakes a sleeping chip.
        m_chip.Wake();
        break;
    default:
        break;
    }
    // The reply echoes the command and address and carries the byte read or written, or 0 for a
    // reset.
    return Frame{SyncByte, command, address, value, 0};
}

void Board::Deliver(Frame reply, std::int64_t nowMilliseconds, std::vector<Transmission>& out) {
    const std::uint64_t frameNumber = m_framesReceived;

    // Draw for every frame whenever the rate is set, so the pattern depends only on the seed and the
    // frame number.
    const bool dropByRate = m_faults.dropRate > 0.0 && NextUniform() < m_faults.dropRate;
    if (dropByRate || Hits(m_faults.dropEvery, frameNumber))
        return;

    if (Hits(m_faults.corruptSyncEvery, frameNumber))
        reply[0] = kCorruptedSync;

    std::vector<std::uint8_t> bytes;
    if (Hits(m_faults.noiseEvery, frameNumber)) {
        const int count = 1 + static_cast<int>(m_rng() % 3);
        for (int i = 0; i < count; ++i) {
            auto noise = static_cast<std::uint8_t>(m_rng() & 0xFF);
            // Noise never equals the sync byte, so it cannot pass for the start of a frame.
            bytes.push_back(noise == SyncByte ? 0x5A : noise);
        }
    }
    bytes.insert(bytes.end(), reply.begin(), reply.end());

    // Keep replies in frame order even if a fault would let a later one overtake.
    std::int64_t due = std::max(nowMilliseconds + m_faults.delayMilliseconds, m_lastDueMilliseconds);
    if (m_faults.splitGapMilliseconds > 0) {
        // Five reply bytes without noise go out as pieces of 2, 2 and 1 at due, due + gap and due
        // + 2 gaps; no gap follows the last piece, so m_lastDueMilliseconds holds that piece's
        // time.
        for (std::size_t first = 0; first < bytes.size(); first += kSplitPieceBytes) {
            const std::size_t last = std::min(bytes.size(), first + kSplitPieceBytes);
            out.push_back({due, std::vector<std::uint8_t>(bytes.begin() + first, bytes.begin() + last)});
            if (last < bytes.size())
                due += m_faults.splitGapMilliseconds;
        }
    } else {
        out.push_back({due, std::move(bytes)});
    }
    m_lastDueMilliseconds = due;
}

} // namespace quorvel::sim
