#pragma once

#include "ChipMap.h"
#include "ChipMemory.h"
#include "PackModel.h"

#include <array>
#include <cstdint>
#include <optional>
#include <random>

namespace quorvel::sim {

// The Quorvel chip as the host sees it over the single-wire bus: RAM, three flash pages (page 0 only
// through the transfers), the register block and the ROM ID. Live readings move only when Advance is
// called, so whoever drives the chip owns its clock: the pty server maps wall time onto it, tests step
// it exactly.
class Chip {
public:
    explicit Chip(std::uint32_t seed = 1, ChipMemory memory = DefaultChipMemory());

    std::uint8_t Read(std::uint8_t address) const;
    void Write(std::uint8_t address, std::uint8_t value);

    // RAM and flash bytes in `range` keep their value whatever the host writes or programs there,
    // as a worn or locked cell would; the bus still answers every frame as usual.
    void IgnoreWrites(std::optional<AddressRange> range) { m_ignoredWrites = range; }

    // A bus reset; a sleeping chip wakes on it.
    void Wake();
    bool Asleep() const { return m_asleep; }

    // Moves the chip on by this much simulated time. A sleeping chip ignores it: its counters, timers
    // and readings stay frozen.
    void Advance(std::int64_t milliseconds);
    std::int64_t NowMilliseconds() const { return m_nowMilliseconds; }

    const ChipMemory& Memory() const { return m_memory; }
    void SetMemory(const ChipMemory& memory) { m_memory = memory; }
    // Changes whenever flash is programmed or a transfer runs, so a caller can persist exactly then.
    std::uint64_t FlashGeneration() const { return m_flashGeneration; }

    const PackModel& Pack() const { return m_pack; }

    // How long the chip takes to carry out a CLR request.
    static constexpr std::int64_t ClearDelayMilliseconds = 150;

private:
    struct CounterState {
        std::uint16_t value = 0;
        double fraction = 0.0;
    };

    bool Ignored(int address) const { return m_ignoredWrites && m_ignoredWrites->Contains(address); }
    void WriteControl(std::uint8_t command);
    void WriteClr(std::uint8_t value);
    void Accumulate(std::int64_t milliseconds);
    void AddCounts(Counter counter, double counts);
    void FinishDueClears();
    void LatchReadings();
    std::uint8_t ReadRegister(std::uint8_t address) const;
    std::uint8_t ModeWoeValue() const;
    int Noise();

    ChipMemory m_memory;
    PackModel m_pack;
    std::mt19937 m_rng;
    std::int64_t m_nowMilliseconds = 0;
    bool m_asleep = false;

    std::array<CounterState, CounterCount> m_counters{};
    std::array<std::optional<std::int64_t>, CounterCount> m_clearDue{};
    std::uint8_t m_clrReserved = 0;
    std::uint8_t m_modeWoe;

    std::uint16_t m_temperatureCount = 0;
    std::uint16_t m_batteryCount = 0;

    std::uint8_t m_flashData = 0;
    std::uint8_t m_flashAddress = 0;
    std::uint8_t m_lastControl = 0xFF;
    std::optional<int> m_openPage;
    std::optional<AddressRange> m_ignoredWrites;
    std::uint64_t m_flashGeneration = 0;
};

} // namespace quorvel::sim
