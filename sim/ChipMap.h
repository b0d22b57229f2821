#pragma once

#include <cstdint>

namespace quorvel::sim {

// The chip's byte addresses as the host reaches them through the board.
namespace Address {
constexpr std::uint8_t RamFirst = 0x00;
constexpr std::uint8_t FlashPage1 = 0x20;
constexpr std::uint8_t FlashPage2 = 0x40;
constexpr std::uint8_t RegisterFirst = 0x60;
constexpr std::uint8_t TempL = 0x60;
constexpr std::uint8_t TempH = 0x61;
constexpr std::uint8_t Control = 0x62;
constexpr std::uint8_t Clr = 0x63;
constexpr std::uint8_t ModeWoe = 0x64;
constexpr std::uint8_t CtcL = 0x65;
constexpr std::uint8_t DtcL = 0x67;
constexpr std::uint8_t ScrL = 0x69;
constexpr std::uint8_t CcrL = 0x6B;
constexpr std::uint8_t DcrL = 0x6D;
constexpr std::uint8_t FlashData = 0x6F;
constexpr std::uint8_t FlashAddress = 0x70;
constexpr std::uint8_t BatL = 0x71;
constexpr std::uint8_t BatH = 0x72;
constexpr std::uint8_t RomId = 0x78;
constexpr std::uint8_t GainTrim = 0x79;
} // namespace Address

// Command bytes the control register 0x62 takes.
namespace ControlCommand {
constexpr std::uint8_t PageBase = 0x40; // + page number: opens that flash page for programming
constexpr std::uint8_t ProgramByte = 0x0F;
constexpr std::uint8_t RamToFlashPage0 = 0x45; // only right after PageBase (page 0)
constexpr std::uint8_t FlashPage0ToRam = 0x48;
constexpr std::uint8_t SleepArm = 0x00;
constexpr std::uint8_t Sleep = 0xF6; // only right after SleepArm
} // namespace ControlCommand

// MODE/WOE bits.
namespace ModeBit {
constexpr std::uint8_t Gpien = 0x80;
constexpr std::uint8_t Stat = 0x40;
constexpr std::uint8_t Stc = 0x20;
constexpr std::uint8_t Std = 0x10;
constexpr std::uint8_t WoeMask = 0x0E;
constexpr std::uint8_t Por = 0x01;
} // namespace ModeBit

// The five counters in the order of their CLR bits (bit 0 clears DCR ... bit 4 clears CTC).
enum class Counter { Dcr = 0, Ccr, Scr, Dtc, Ctc };
constexpr int CounterCount = 5;

constexpr std::uint8_t CounterLowAddress(Counter counter) {
    switch (counter) {
    case Counter::Dcr:
        return Address::DcrL;
    case Counter::Ccr:
        return Address::CcrL;
    case Counter::Scr:
        return Address::ScrL;
    case Counter::Dtc:
        return Address::DtcL;
    case Counter::Ctc:
        return Address::CtcL;
    }
    return Address::DcrL;
}

// Charge per count of CCR, DCR and SCR: 3.05 uVh across the 0.02 ohm sense resistor.
constexpr double MahPerChargeCount = 3.05 / 0.02 / 1000.0;
// CTC and DTC count 4096 times an hour.
constexpr double TimerCountsPerHour = 4096.0;

constexpr int MemoryPageBytes = 32;
constexpr int FlashPageCount = 3;

// A run of RAM and flash addresses, both ends included.
struct AddressRange {
    std::uint8_t first = 0;
    std::uint8_t last = 0;

    bool Contains(int address) const { return address >= first && address <= last; }
    bool operator==(const AddressRange&) const = default;
};

} // namespace quorvel::sim
