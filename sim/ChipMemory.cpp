#include "ChipMemory.h"

#include <cstring>

namespace quorvel::sim {

ChipMemory DefaultChipMemory() {
    ChipMemory memory;

    // Page 0: design capacity 1650 mAh (0x0672), sense resistor 20 mOhm, charge and discharge
    // thresholds, full and empty cell voltages in 10 mV steps from 2.5 V, a checksum-like tail.
    memory.flash[0] = {0x06, 0x72, 0x14, 0x01, 0x90, 0x00, 0xC8, 0xAA, 0x46, 0x0A, 0x05,
                       0x1E, 0x3C, 0x64, 0x02, 0x58, 0x00, 0x32, 0x0F, 0xA0, 0x10, 0x00,
                       0x00, 0x00, 0x01, 0x06, 0x00, 0x00, 0x51, 0x56, 0x30, 0x31};

    // Page 1: a label an engineer might have programmed; erased flash reads 0xFF.
    memory.flash[1].fill(0xFF);
    const char* label = "QV-PACK 1S1P 1650mAh";
    std::memcpy(memory.flash[1].data(), label, std::strlen(label));

    // Page 2: a rising compensation table, one entry per 2 degrees.
    for (int i = 0; i < MemoryPageBytes; ++i)
        memory.flash[2][i] = static_cast<std::uint8_t>(0x20 + i * 4 + (i * i) / 16);

    memory.ram = memory.flash[0];
    return memory;
}

} // namespace quorvel::sim
