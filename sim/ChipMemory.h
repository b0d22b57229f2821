#pragma once

#include "ChipMap.h"

#include <array>
#include <cstdint>

namespace quorvel::sim {

using MemoryPage = std::array<std::uint8_t, MemoryPageBytes>;

// What the chip keeps across power cycles (flash) and what the host edits directly (RAM).
struct ChipMemory {
    MemoryPage ram{};
    std::array<MemoryPage, FlashPageCount> flash{};

    bool operator==(const ChipMemory&) const = default;
};

// Contents of a freshly made part: a calibration block in flash page 0 (and so in RAM, which the chip
// loads from page 0 at power-on), a pack label in page 1, a temperature table in page 2.
ChipMemory DefaultChipMemory();

} // namespace quorvel::sim
