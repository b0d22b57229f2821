#pragma once

#include "link/ChipMap.h"

#include <array>
#include <string>
#include <string_view>

namespace quorvel {

// How the polling step of a grid row obtains the row's value.
enum class RowRead {
    Byte,     // one ReadByte of the row's register
    WordLow,  // ReadWord at the row's (low, odd) address; the row shows the low byte
    WordHigh, // no chip access: the high byte of the word read by the step before
};

// What the tick derives from a row's value once the value is in.
enum class RowProcessing { None, TemperatureLow, Temperature, ModeWoe, Clr, Ctc, Dtc, Scr, Ccr, Dcr, Bath };

// One register as the program knows it: grid row, chip address, the texts the grid shows, how the
// polling cycle reads and processes it, the data log's name for it and the names of its bits.
struct RegisterRow {
    int row;
    int address;
    std::string_view name;
    std::string_view description; // empty: the row has none (bit boxes or nothing cover the cell)
    RowRead read;
    RowProcessing processing;
    int valueMask;            // the bits of the byte that count (TEMPH uses only the low three)
    std::string_view logName; // the data log's name; a pair carries it on its high-byte row
    int clearBit;             // the CLR bit that clears this counter (-1: none)
    bool decDead;             // the "Dec" cell never holds a value
    bool totalDead;           // the "Total Dec" cell never holds a value
    std::array<std::string_view, 8> bitNames; // bit 0 first; empty when the bits are not displayed
};

constexpr std::array<std::string_view, 8> NoBits{};

// The grid lists the registers from the highest address down; grid row r is read by polling step
// 18 - r, so TEMPL (row 16) is read first and BATH (row 1) last.
constexpr std::array<RegisterRow, 16> RegisterTable{{
    {1,
     ChipAddress::BatteryHigh,
     "BATH",
     "SIGN AND OFFSET VOLT(BITS 11-15) / BAT VOLT(BITS 8-10)",
     RowRead::WordHigh,
     RowProcessing::Bath,
     0xFF,
     "BAT",
     -1,
     true,
     true,
     {"VB8", "VB9", "VB10", "OS0", "OS1", "OS2", "OS3", "SIGN"}},
    {2, ChipAddress::BatteryLow, "BATL", "BATTERY VOLTAGE(BITS 0-7)", RowRead::WordLow, RowProcessing::None,
     0xFF, "", -1, true, true, NoBits},
    {3, ChipAddress::DcrHigh, "DCRH", "DISCHARGE COUNT REGISTER  -  HIGH BYTE", RowRead::WordHigh,
     RowProcessing::Dcr, 0xFF, "DCR", 0, false, false, NoBits},
    {4, ChipAddress::DcrLow, "DCRL", "DISCHARGE COUNT REGISTER  -  LOW BYTE", RowRead::WordLow,
     RowProcessing::None, 0xFF, "", -1, false, true, NoBits},
    {5, ChipAddress::CcrHigh, "CCRH", "CHARGE COUNT REGISTER  -  HIGH BYTE", RowRead::WordHigh,
     RowProcessing::Ccr, 0xFF, "CCR", 1, false, false, NoBits},
    {6, ChipAddress::CcrLow, "CCRL", "CHARGE COUNT REGISTER  -  LOW BYTE", RowRead::WordLow,
     RowProcessing::None, 0xFF, "", -1, false, true, NoBits},
    {7, ChipAddress::ScrHigh, "SCRH", "SELF-DISCHARGE COUNT REGISTER  -  HIGH BYTE", RowRead::WordHigh,
     RowProcessing::Scr, 0xFF, "SCR", 2, false, false, NoBits},
    {8, ChipAddress::ScrLow, "SCRL", "SELF-DISCHARGE COUNT REGISTER  -  LOW BYTE", RowRead::WordLow,
     RowProcessing::None, 0xFF, "", -1, false, true, NoBits},
    {9, ChipAddress::DtcHigh, "DTCH", "DISCHARGE TIMER COUNTER REGISTER  -  HIGH BYTE", RowRead::WordHigh,
     RowProcessing::Dtc, 0xFF, "DTC", 3, false, false, NoBits},
    {10, ChipAddress::DtcLow, "DTCL", "DISCHARGE TIMER COUNTER REGISTER  -  LOW BYTE", RowRead::WordLow,
     RowProcessing::None, 0xFF, "", -1, false, true, NoBits},
    {11, ChipAddress::CtcHigh, "CTCH", "CHARGE TIMER COUNTER REGISTER  -  HIGH BYTE", RowRead::WordHigh,
     RowProcessing::Ctc, 0xFF, "CTC", 4, false, false, NoBits},
    {12, ChipAddress::CtcLow, "CTCL", "CHARGE TIMER COUNTER REGISTER  -  LOW BYTE", RowRead::WordLow,
     RowProcessing::None, 0xFF, "", -1, false, true, NoBits},
    {13,
     ChipAddress::ModeWoe,
     "MODE/WOE",
     "",
     RowRead::Byte,
     RowProcessing::ModeWoe,
     0xFF,
     "MODE/WOE",
     -1,
     false,
     false,
     {"POR", "WOE0", "WOE1", "WOE2", "STD", "STC", "STAT", "GPIEN"}},
    {14,
     ChipAddress::Clr,
     "CLR",
     "",
     RowRead::Byte,
     RowProcessing::Clr,
     0xFF,
     "CLR",
     -1,
     false,
     true,
     {"DCR", "CCR", "SCR", "DTC", "CTC", "RSVD", "RSVD", "RSVD"}},
    {15, ChipAddress::TemperatureHigh, "TEMPH", "TEMPERATURE  -  HIGH BYTE", RowRead::Byte,
     RowProcessing::Temperature, 0x07, "TEMP", -1, false, false, NoBits},
    {16, ChipAddress::TemperatureLow, "TEMPL", "TEMPERATURE  -  LOW BYTE", RowRead::Byte,
     RowProcessing::TemperatureLow, 0xFF, "", -1, false, true, NoBits},
}};

constexpr int RegisterRowCount = 16;
constexpr int GridRows = RegisterRowCount + 1; // row 0 is the header
constexpr int BathRow = 1;
constexpr int ModeWoeRow = 13;
constexpr int ClrRow = 14;

constexpr const RegisterRow& RegisterAt(int row) {
    return RegisterTable[static_cast<std::size_t>(row - 1)];
}

// "0x72": the text of the "Addr" column.
std::string AddressText(int address);

// The polling cycle: steps 2..17 read grid row 18 - step; step 18 reads and converts the voltage.
constexpr int FirstPollStep = 2;
constexpr int VoltageStep = 18;
constexpr int StepRow(int step) {
    return VoltageStep - step;
}
// The PendingWrite::WriteRow that makes the next tick read `row`.
constexpr int WriteRowFor(int row) {
    return VoltageStep - 1 - row;
}

// The data log's registers, always in this order: check-box captions, settings keys,
// LogRegisterList entries and log column headings.
constexpr std::array<int, 9> LogRegisterRows{3, 5, 7, 9, 11, ModeWoeRow, ClrRow, 15, BathRow};
constexpr std::array<std::string_view, 9> LoggingNames = [] {
    std::array<std::string_view, 9> names{};
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = RegisterAt(LogRegisterRows[i]).logName;
    return names;
}();

// The grid's columns.
struct GridColumn {
    std::string_view header;
    int widthTwips;
    double headerPointSize;
};
constexpr std::array<GridColumn, 8> GridColumns{{
    {"Addr", 700, 10},
    {"Name", 1000, 10},
    {"Description", 4700, 10},
    {"Binary", 800, 10},
    {"Hex", 450, 10},
    {"Dec", 550, 10},
    {"Total Dec", 1200, 12},
    {"Clr", 460, 10},
}};
namespace GridCol {
constexpr int Addr = 0;
constexpr int Name = 1;
constexpr int Description = 2;
constexpr int Binary = 3;
constexpr int Hex = 4;
constexpr int Dec = 5;
constexpr int TotalDec = 6;
constexpr int Clr = 7;
} // namespace GridCol

// MODE/WOE bits the program acts on.
namespace ModeWoeBit {
constexpr int Gpien = 0x80;
constexpr int Stat = 0x40;
constexpr int Stc = 0x20;
constexpr int Std = 0x10;
constexpr int WoeField = 0x0E;
} // namespace ModeWoeBit

// Entries of the WOE threshold list; list index i shows WOE code 7 - i (3.516 / code, to 3 decimals).
constexpr std::array<std::string_view, 7> WoeEntries{"woe=0.502", "woe=0.586", "woe=0.703", "woe=0.879",
                                                     "woe=1.172", "woe=1.758", "woe=3.516"};

} // namespace quorvel
