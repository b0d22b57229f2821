#pragma once

#include "Board.h"
#include "Chip.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace quorvel::sim::test {

// A chip behind a board, reached the way the host reaches it: by frames. Time on the line is whatever
// the test sets in nowMilliseconds; the chip's own clock moves only through chip.Advance.
struct SimBus {
    explicit SimBus(std::uint32_t seed = 1, FaultOptions faults = {})
        : chip(seed), board(chip, faults, seed) {}

    std::vector<Transmission> Send(const std::vector<std::uint8_t>& bytes) {
        return board.Receive(bytes, nowMilliseconds);
    }

    // One frame, expecting exactly one clean five-byte reply.
    Frame Exchange(std::uint8_t command, std::uint8_t address, std::uint8_t value = 0) {
        const auto out = Send({SyncByte, command, address, value, 0});
        Frame reply{};
        if (out.size() != 1 || out[0].bytes.size() != FrameBytes) {
            ADD_FAILURE() << "expected one five-byte reply, got " << out.size() << " transmissions";
            return reply;
        }
        std::copy(out[0].bytes.begin(), out[0].bytes.end(), reply.begin());
        return reply;
    }

    std::uint8_t Read(std::uint8_t address) { return Exchange(CommandRead, address)[3]; }
    void Write(std::uint8_t address, std::uint8_t value) { Exchange(CommandWrite, address, value); }
    std::uint16_t ReadWord(std::uint8_t lowAddress) {
        return static_cast<std::uint16_t>(Read(lowAddress) | (Read(lowAddress + 1) << 8));
    }
    void Reset() { Exchange(CommandReset, 0); }

    Chip chip;
    Board board;
    std::int64_t nowMilliseconds = 0;
};

constexpr std::int64_t Minutes(std::int64_t count) {
    return count * 60 * 1000;
}

} // namespace quorvel::sim::test
