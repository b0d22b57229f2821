#pragma once

#include <cstdint>

namespace quorvel {

// What the program knows of the chip and the interface board before it: every address it reads or
// writes, the values that command the chip, and the board's frame commands. Everything that speaks
// to the chip takes its numbers from here.

// The chip's address map.
namespace ChipAddress {
constexpr int RamFirst = 0x00;
constexpr int RamLast = 0x1F;
constexpr int FlashPage1 = 0x20;
constexpr int FlashPage2 = 0x40;
constexpr int FlashLast = 0x5F;

// The registers, lowest address first; a 16-bit counter keeps its low byte at the lower address.
constexpr int RegisterFirst = 0x60;
constexpr int TemperatureLow = 0x60;
constexpr int TemperatureHigh = 0x61;
constexpr int Control = 0x62;
constexpr int Clr = 0x63;
constexpr int ModeWoe = 0x64;
constexpr int CtcLow = 0x65;
constexpr int CtcHigh = 0x66;
constexpr int DtcLow = 0x67;
constexpr int DtcHigh = 0x68;
constexpr int ScrLow = 0x69;
constexpr int ScrHigh = 0x6A;
constexpr int CcrLow = 0x6B;
constexpr int CcrHigh = 0x6C;
constexpr int DcrLow = 0x6D;
constexpr int DcrHigh = 0x6E;
constexpr int FlashData = 0x6F;
constexpr int FlashAddress = 0x70;
constexpr int BatteryLow = 0x71;
constexpr int BatteryHigh = 0x72;
constexpr int RegisterLast = 0x77;

constexpr int RomIdFirst = 0x78;
constexpr int GainTrim = 0x79;
constexpr int RomIdLast = 0x7F;
} // namespace ChipAddress

// Values written to the control register. Some start work inside the chip which takes time of its
// own: programming one flash byte and the two copies between flash page 0 and RAM.
namespace ControlCommand {
constexpr int OpenPage = 0x40; // + page number: opens a flash page (page 0 for the copy from RAM)
constexpr int ProgramByte = 0x0F;
constexpr int RamToFlashPage0 = 0x45; // taken only right after the page-0 open command
constexpr int FlashPage0ToRam = 0x48;
constexpr int SleepArm = 0x00; // precedes SleepNow, with a pause between
constexpr int SleepNow = 0xF6;
} // namespace ControlCommand

// Whether writing `value` at `address` starts work inside the chip that takes time of its own.
constexpr bool StartsChipWork(int address, int value) {
    return address == ChipAddress::Control &&
           (value == ControlCommand::ProgramByte || value == ControlCommand::RamToFlashPage0 ||
            value == ControlCommand::FlashPage0ToRam);
}

// The interface board's frames: a command byte, and a sync byte leading each good reply.
namespace BoardCommand {
constexpr std::uint8_t SyncByte = 0xAA;
constexpr std::uint8_t Read = 0x50;  // 'P'
constexpr std::uint8_t Write = 0x51; // 'Q'
constexpr std::uint8_t R = 0x52;     // 'R'
} // namespace BoardCommand

} // namespace quorvel
