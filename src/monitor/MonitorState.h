#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvel {

// The readings of MonitorState, in the order the data log records them.
enum class Reading { Dcr, Ccr, Scr, Dtc, Ctc, ModeWoe, Clr, Temperature, Bat };
inline constexpr std::size_t ReadingCount = 9;

// The latest register readings, written by the polling tick; the meters and the data log read them.
struct MonitorState {
    std::int32_t Dcr = 0;      // discharge count register
    std::int32_t Ccr = 0;      // charge count register
    std::int32_t Scr = 0;      // self-discharge count register
    std::int32_t Dtc = 0;      // discharge timer count
    std::int32_t Ctc = 0;      // charge timer count
    std::int16_t ClrReg = 0;   // the CLR register as last read
    std::int16_t ModeWoe = 0;  // MODE/WOE register byte
    float TemperatureK = 0.0f; // kelvin, 11-bit count / 4
    std::string BatRegsText;   // hex of BATH and BATL, e.g. "9D 40"

    // Readings with no value read from the chip in this run: none read yet, or the latest read
    // failed, or the serial device went away since. What such a reading still holds was never read
    // or is from before; the data log leaves it blank and the register page shows it as not current.
    std::bitset<ReadingCount> Unread{(1ULL << ReadingCount) - 1};
    void MarkAllNotRead() { Unread.set(); }
    void Taken(Reading reading) { Unread.reset(static_cast<std::size_t>(reading)); }
    void Failed(Reading reading) { Unread.set(static_cast<std::size_t>(reading)); }
    bool NotRead(Reading reading) const { return Unread.test(static_cast<std::size_t>(reading)); }
};

// One register write requested by a control of the register page and carried out by the tick.
struct PendingWrite {
    bool WriteRequested = false;
    std::int16_t WriteMode = 0;    // 1: write one register byte
    std::int16_t WriteAddress = 0; // 0x63 CLR or 0x64 MODE/WOE
    std::int16_t WriteValue = 0;   // 0..255
    std::int16_t WriteRow = 0;     // the tick after the write runs step WriteRow + 1, re-reading the register
};

// The readings the tick derives beside MonitorState; the meters work from them.
struct DerivedReadings {
    float TemperatureC = 0.0f;     // TemperatureK - 273
    std::int16_t BathReg = 0;      // BATH byte last shown in the bit display
    float CorrectedVoltage = 0.0f; // mV, from the last voltage step whose three reads were answered
    bool IsCharging = false;       // current direction
    float CcrMah = 0.0f, CcrMahPrev = 0.0f;
    float DcrMah = 0.0f, DcrMahPrev = 0.0f;
    float CtcHours = 0.0f, CtcHoursPrev = 0.0f;
    float DtcHours = 0.0f, DtcHoursPrev = 0.0f;
};

// Everything the tick and the register controls share: the readings, the single write slot and the
// guard that keeps programmatic control changes from queueing writes.
struct MonitorData {
    MonitorState state;
    DerivedReadings derived;
    PendingWrite pending;
    bool UpdatingControls = false;
};

} // namespace quorvel
