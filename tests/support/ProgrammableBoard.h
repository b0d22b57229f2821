#pragma once

#include "platform/ScriptedPort.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace quorvel::test {

// A scripted board whose chip takes flash only through the programming sequence, so a test sees
// in memory what the chip would hold: writes into the flash area go nowhere; the program command
// (0x0F into 0x62) stores the flash data register at the flash address register's address when
// that address lies in the page the last page command (0x40 + page) opened; 0x48 copies flash page
// 0 into RAM, and 0x45 right after 0x40 copies RAM into page 0. Addresses in `ignored` keep their
// value whatever is written or programmed there, like a chip that does not take a write.
struct ProgrammableChip {
    explicit ProgrammableChip(std::vector<std::uint8_t>& bytes) : memory(bytes) {}

    std::vector<std::uint8_t>& memory; // 256 bytes, read by 'P'
    std::array<std::uint8_t, 32> page0{};
    std::set<int> ignored;
    int openPage = -1;
    int lastControl = -1;

    void Store(int address, std::uint8_t value) {
        if (!ignored.contains(address))
            memory[static_cast<std::size_t>(address)] = value;
    }

    void Control(int command) {
        const int previous = lastControl;
        lastControl = command;
        memory[0x62] = static_cast<std::uint8_t>(command);
        if (command == 0x0F) {
            const int address = memory[0x70];
            if (openPage > 0 && address / 32 == openPage)
                Store(address, memory[0x6F]);
            return;
        }
        openPage = -1;
        if (command >= 0x40 && command <= 0x42)
            openPage = command - 0x40;
        else if (command == 0x45 && previous == 0x40)
            std::copy(memory.begin(), memory.begin() + 32, page0.begin());
        else if (command == 0x48)
            for (int address = 0; address < 32; ++address)
                Store(address, page0[static_cast<std::size_t>(address)]);
    }

    void Write(int address, std::uint8_t value) {
        if (address == 0x62)
            Control(value);
        else if (address < 0x20)
            Store(address, value);
        else if (address >= 0x60)
            memory[static_cast<std::size_t>(address)] = value;
    }
};

// The responder for such a chip; it answers every frame as the plain scripted board does.
inline ScriptedPort::Responder ProgrammableBoard(const std::shared_ptr<ProgrammableChip>& chip,
                                                 double replyAfterSeconds = 0.01) {
    return ScriptedPort::Board(
        chip->memory, [chip](int address, std::uint8_t value) { chip->Write(address, value); },
        replyAfterSeconds);
}

} // namespace quorvel::test
