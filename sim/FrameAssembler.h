#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quorvel::sim {

constexpr std::uint8_t SyncByte = 0xAA;
constexpr std::uint8_t CommandRead = 0x50;  // 'P'
constexpr std::uint8_t CommandWrite = 0x51; // 'Q'
constexpr std::uint8_t CommandReset = 0x52; // 'R'
constexpr int FrameBytes = 5;

using Frame = std::array<std::uint8_t, FrameBytes>;

// Cuts the byte stream from the host into five-byte frames. A frame starts at a sync byte and carries
// one of the board's commands; anything else is line noise and is skipped up to the next sync byte,
// so a stray 0xAA cannot swallow the real frame behind it. A partial frame that sat longer than a
// host would ever pause inside one frame is dropped, so one lost byte does not shift every later frame.
class FrameAssembler {
public:
    // A host writes a frame in one go (five bytes take 2.6 ms at 19200 baud); it sends the next one
    // only after its reply wait of tens of milliseconds.
    static constexpr std::int64_t StalePartialFrameMilliseconds = 50;

    std::vector<Frame> Push(std::span<const std::uint8_t> bytes, std::int64_t nowMilliseconds);
    // Drops a partial frame whose first byte came at least StalePartialFrameMilliseconds ago.
    void Expire(std::int64_t nowMilliseconds);
    // When the partial frame now held goes stale, if there is one.
    std::optional<std::int64_t> Deadline() const;

private:
    static bool IsCommand(std::uint8_t byte);

    std::vector<std::uint8_t> m_pending;
    std::int64_t m_pendingSinceMilliseconds = 0;
};

} // namespace quorvel::sim
