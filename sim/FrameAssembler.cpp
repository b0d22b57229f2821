/*
 * Rebuilds host frames from input that can arrive in any chunks. Bytes before a sync byte are
 * dropped, a start whose second byte is no command is cut back to the next sync byte, and five
 * collected bytes become a frame. A partial frame carries over between Push calls until it is
 * complete or Expire finds it stale.
 */
#include "FrameAssembler.h"

#include <algorithm>

namespace quorvel::sim {

bool FrameAssembler::IsCommand(std::uint8_t byte) {
    return byte == CommandRead || byte == CommandWrite || byte == CommandReset;
}

std::vector<Frame> FrameAssembler::Push(std::span<const std::uint8_t> bytes, std::int64_t nowMilliseconds) {
    // Expiring first keeps a stale partial frame from being finished by bytes that arrive much
    // later.
    Expire(nowMilliseconds);
    std::vector<Frame> frames;
    for (std::uint8_t byte : bytes) {
        if (m_pending.empty()) {
            if (byte != SyncByte)
                continue;
            m_pendingSinceMilliseconds = nowMilliseconds;
        }
        m_pending.push_back(byte);

        // A sync byte followed by something that is no command was not a frame start: look for the
        // next sync byte among what has already arrived.
        while (m_pending.size() >= 2 && !IsCommand(m_pending[1])) {
            // If no later sync byte is held, everything is erased. Example: AA AA 50 drops the
            // first AA and keeps AA 50 as the frame start.
            auto next = std::find(m_pending.begin() + 1, m_pending.end(), SyncByte);
            m_pending.erase(m_pending.begin(), next);
        }
        if (m_pending.size() == FrameBytes) {
            Frame frame;
            std::copy(m_pending.begin(), m_pending.end(), frame.begin());
            frames.push_back(frame);
            m_pending.clear();
        }
    }
    return frames;
}

void FrameAssembler::Expire(std::int64_t nowMilliseconds) {
    if (!m_pending.empty() && nowMilliseconds - m_pendingSinceMilliseconds >= StalePartialFrameMilliseconds)
        m_pending.clear();
}

std::optional<std::int64_t> FrameAssembler::Deadline() const {
    if (m_pending.empty())
        return std::nullopt;
    return m_pendingSinceMilliseconds + StalePartialFrameMilliseconds;
}

} // namespace quorvel::sim
