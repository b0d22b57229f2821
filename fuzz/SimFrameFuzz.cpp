// The simulated board's side of the line: cutting the host's byte stream into frames, and the
// chip's answer to every frame, with and without the board's injected faults.
// Input: whether faults are on and, if so, their settings (six bytes); then chunks of the host's
// byte stream, each the milliseconds since the last chunk, a length byte and the bytes.

#include "Board.h"
#include "Check.h"
#include "Chip.h"
#include "FrameAssembler.h"
#include "FuzzInput.h"

#include <cstdint>
#include <span>
#include <string>

namespace {

using namespace quorvel::sim;
using quorvel::fuzz::Check;

FaultOptions Faults(quorvel::fuzz::FuzzInput& input) {
    FaultOptions faults;
    faults.dropEvery = input.Below(8);
    faults.corruptSyncEvery = input.Below(8);
    faults.delayMilliseconds = input.Below(100);
    faults.splitGapMilliseconds = input.Below(20);
    faults.noiseEvery = input.Below(8);
    faults.vanishAfterFrames = input.Below(64);
    return faults;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorvel::fuzz::FuzzInput input(data, size);
    const bool faulty = input.Flag();
    const FaultOptions faults = faulty ? Faults(input) : FaultOptions{};
    Chip chip;
    Board board(chip, faults, 7);
    FrameAssembler assembler;

    std::int64_t now = 0;
    while (!input.Empty()) {
        const std::int64_t elapsed = std::int64_t{4} * input.Byte();
        now += elapsed;
        chip.Advance(elapsed);
        board.Expire(now);
        const std::string chunk = input.Text();
        const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(chunk.data()),
                                                  chunk.size());

        for (const Frame& frame : assembler.Push(bytes, now)) {
            Check(frame[0] == SyncByte, "a frame starts with the sync byte");
            Check(frame[1] == CommandRead || frame[1] == CommandWrite || frame[1] == CommandReset,
                  "a frame carries one of the board's commands");
        }
        if (const auto deadline = assembler.Deadline())
            Check(*deadline > now, "a partial frame is never kept past its deadline");

        for (const Transmission& transmission : board.Receive(bytes, now)) {
            Check(transmission.dueMilliseconds >= now, "a reply never leaves before its frame came");
            if (!faulty)
                Check(transmission.bytes.size() == 5 && transmission.bytes[0] == SyncByte &&
                          transmission.bytes[4] == 0,
                      "a board without faults answers each frame with five bytes in sync");
        }
    }
    return 0;
}
