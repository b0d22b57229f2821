/*
 * Simulates the chip as the bus sees it: reads turn an address into RAM, flash pages 1 and 2, the
 * ROM ID or a live register, and writes reach only RAM, the flash latches, CLR, MODE/WOE and the
 * control register. Control writes drive a small command machine keyed on the previous control
 * byte, which opens pages for byte programming, copies page 0 to and from RAM, and puts the chip
 * to sleep. Advance is the only thing that moves time. It slices the interval, adds pack current
 * into the counters, finishes due clears and then latches new temperature and battery counts, so
 * Read always sees the values latched at the end of the last step.
 */
#include "Chip.h"

#include "RomId.h"

#include <algorithm>
#include <cmath>

namespace quorvel::sim {

namespace {

// After power-on: STAT high, WOE code 3, POR set; GPIEN off.
constexpr std::uint8_t kModeWoeAtPowerOn = ModeBit::Stat | 0x06 | ModeBit::Por;
// STC and STD are left out because reads work them out from the pack current, and POR is left out
// because Write can only clear it.
constexpr std::uint8_t kModeWoeWritable = ModeBit::Gpien | ModeBit::Stat | ModeBit::WoeMask;

// The battery reading's offset is a per-device trim fused into BATH bits 7..3: SIGN set, OS = 0011,
// i.e. -24 mV.
constexpr std::uint8_t kBatteryOffsetBits = 0x80 | (0x3 << 3);
constexpr double kBatteryOffsetMillivolts = -24.0;
constexpr double kMillivoltsPerBatteryCount = 2.44;

// Self-discharge at 25 C, doubling every 10 K.
constexpr double kSelfDischargeMilliampsAt25C = 1.2;

constexpr std::int64_t kMaxStepMilliseconds = 1000;

// The trim byte in the ROM ID is taken as signed, in thousandths of a millivolt per count, so a
// trim of -5 takes 0.005 mV off each count.
double SignedGainMillivoltsPerCount() {
    const auto trim = static_cast<std::int8_t>(DefaultRomId()[Address::GainTrim - Address::RomId]);
    return trim * 0.001;
}

} // namespace

Chip::Chip(std::uint32_t seed, ChipMemory memory)
    : m_memory(memory), m_rng(seed), m_modeWoe(kModeWoeAtPowerOn) {
    // Latches once so that temperature and battery reads mean something before the first Advance.
    LatchReadings();
}

std::uint8_t Chip::Read(std::uint8_t address) const {
    // Below 0x60 is memory: 0x00-0x1F is RAM and 0x20-0x5F is flash pages 1 and 2 by address / 32
    // (0x45 is page 2, byte 5), so page 0 is never reached here.
    if (address < Address::RegisterFirst) {
        if (address < Address::FlashPage1)
            return m_memory.ram[address];
        const int page = address / MemoryPageBytes;
        return m_memory.flash[page][address % MemoryPageBytes];
    }
    if (address >= Address::RomId && address < Address::RomId + 8)
        return DefaultRomId()[address - Address::RomId];
    return ReadRegister(address);
}

std::uint8_t Chip::ReadRegister(std::uint8_t address) const {
    const auto low = [](std::uint16_t v) { return static_cast<std::uint8_t>(v & 0xFF); };
    const auto high = [](std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); };
    switch (address) {
    case Address::TempL:
        return low(m_temperatureCount);
    case Address::TempH:
        // LatchReadings clamps counts to 11 bits, so only three bits of the high byte can be set.
        return high(m_temperatureCount) & 0x07;
    case Address::Clr: {
        std::uint8_t pending = 0;
        for (int i = 0; i < CounterCount; ++i)
            if (m_clearDue[i])
                pending |= static_cast<std::uint8_t>(1u << i);
        // Bits 7..5 echo the last CLR write; bits 0..4 stay set from the request until
        // FinishDueClears carries out the clear.
        return m_clrReserved | pending;
    }
    case Address::ModeWoe:
        return ModeWoeValue();
    case Address::FlashData:
        return m_flashData;
    case Address::FlashAddress:
        return m_flashAddress;
    case Address::BatL:
        return low(m_batteryCount);
    case Address::BatH:
        return kBatteryOffsetBits | (high(m_batteryCount) & 0x07);
    default:
        break;
    }
    // Each counter spans its low address and the next one, e.g. CTC at 0x65 and 0x66.
    for (int i = 0; i < CounterCount; ++i) {
        const std::uint8_t lowAddress = CounterLowAddress(static_cast<Counter>(i));
        if (address == lowAddress)
            return low(m_counters[i].value);
        if (address == lowAddress + 1)
            return high(m_counters[i].value);
    }
    // The control register, the unused block 0x73-0x77 and anything above the ROM ID read as 0.
    return 0;
}

std::uint8_t Chip::ModeWoeValue() const {
    const double currentMilliamps = m_pack.CurrentMilliamps();
    std::uint8_t value = m_modeWoe;
    if (currentMilliamps > 0.0)
        value |= ModeBit::Stc;
    else if (currentMilliamps < 0.0)
        value |= ModeBit::Std;
    return value;
}

void Chip::Write(std::uint8_t address, std::uint8_t value) {
    if (address == Address::ModeWoe) {
        // POR only ever goes from 1 to 0: the host acknowledges a power-on by writing it as 0.
        const std::uint8_t por = m_modeWoe & value & ModeBit::Por;
        m_modeWoe = (value & kModeWoeWritable) | por;
        // Any MODE/WOE write wakes the chip, which is why it is handled before the sleep check.
        m_asleep = false;
        return;
    }
    // A sleeping chip ignores everything on the bus except what wakes it.
    if (m_asleep)
        return;
    // Flash pages 1 and 2 (0x20-0x5F) fall through to the switch default and are never written
    // directly.
    if (address < Address::FlashPage1) {
        if (!Ignored(address))
            m_memory.ram[address] = value;
        return;
    }
    switch (address) {
    case Address::Control:
        WriteControl(value);
        break;
    case Address::Clr:
        WriteClr(value);
        break;
    case Address::FlashData:
        m_flashData = value;
        break;
    case Address::FlashAddress:
        m_flashAddress = value;
        break;
    default:
        // Flash changes only through the programming sequence; counters, readings and the ROM ID are
        // read-only.
        break;
    }
}

void Chip::WriteControl(std::uint8_t command) {
    const std::uint8_t previous = m_lastControl;
    m_lastControl = command;

    // ProgramByte leaves the page open, so several bytes can be programmed in a row by changing
    // the latches between commands; a byte lands only when the latched address lies in the open
    // page.
    if (command == ControlCommand::ProgramByte) {
        if (m_openPage && m_flashAddress / MemoryPageBytes == *m_openPage && !Ignored(m_flashAddress)) {
            m_memory.flash[*m_openPage][m_flashAddress % MemoryPageBytes] = m_flashData;
            ++m_flashGeneration;
        }
        return;
    }

    // Any other command closes the page that was open for programming.
    m_openPage.reset();
    // Only control writes update previous, so 0x40 then 0x45 copies RAM into page 0, 0x00 then
    // 0xF6 sleeps, and any control byte in between breaks the pair; the initial 0xFF matches
    // neither first half.
    if (command >= ControlCommand::PageBase && command < ControlCommand::PageBase + FlashPageCount) {
        m_openPage = command - ControlCommand::PageBase;
    } else if (command == ControlCommand::RamToFlashPage0 && previous == ControlCommand::PageBase) {
        m_memory.flash[0] = m_memory.ram;
        ++m_flashGeneration;
    } else if (command == ControlCommand::FlashPage0ToRam) {
        m_memory.ram = m_memory.flash[0];
        ++m_flashGeneration;
    } else if (command == ControlCommand::Sleep && previous == ControlCommand::SleepArm) {
        m_asleep = true;
    }
}

void Chip::WriteClr(std::uint8_t value) {
    // A clear that is already pending keeps its due time, so repeating a request does not postpone
    // it, and a clear bit written as 0 never cancels one.
    m_clrReserved = value & 0xE0;
    for (int i = 0; i < CounterCount; ++i)
        if ((value & (1u << i)) && !m_clearDue[i])
            m_clearDue[i] = m_nowMilliseconds + ClearDelayMilliseconds;
}

void Chip::Wake() {
    m_asleep = false;
}

void Chip::Advance(std::int64_t milliseconds) {
    // The clock stays where it is too, so clear due times do not pass while the chip sleeps.
    if (m_asleep)
        return;
    // Example: Advance(2500) with a clear due in 150 ms and no phase end near gives steps of 150,
    // 1000, 1000 and 350 ms.
    while (milliseconds > 0) {
        // Steps end at phase changes and at due clears so that every count lands on the right side.
        std::int64_t step = std::min(milliseconds, kMaxStepMilliseconds);
        step = std::min(step, m_pack.MillisecondsToPhaseEnd());
        for (const auto& due : m_clearDue)
            if (due)
                step = std::min(step, std::max<std::int64_t>(*due - m_nowMilliseconds, 1));

        // Counts use the current as it stood at the start of the step, and clears run before the
        // latch, so a clear that falls at this step's end also wipes this step's counts.
        Accumulate(step);
        m_nowMilliseconds += step;
        milliseconds -= step;
        FinishDueClears();
        LatchReadings();
    }
}

void Chip::Accumulate(std::int64_t milliseconds) {
    // Example: 500 mA for 1000 ms is 0.139 mAh, or 0.91 CCR counts at 0.1525 mAh per count, and
    // CTC gains 4096/3600 = 1.14 counts.
    const double hours = milliseconds / 3600000.0;
    const double currentMilliamps = m_pack.CurrentMilliamps();
    if (currentMilliamps > 0.0) {
        AddCounts(Counter::Ccr, currentMilliamps * hours / MahPerChargeCount);
        AddCounts(Counter::Ctc, TimerCountsPerHour * hours);
    } else if (currentMilliamps < 0.0) {
        AddCounts(Counter::Dcr, -currentMilliamps * hours / MahPerChargeCount);
        AddCounts(Counter::Dtc, TimerCountsPerHour * hours);
    }
    const double celsius = m_pack.TemperatureKelvin() - 273.15;
    // Self-discharge adds up whatever the current is: 2.4 mA at 35 C, 0.6 mA at 15 C.
    const double selfDischargeMilliamps = kSelfDischargeMilliampsAt25C * std::exp2((celsius - 25.0) / 10.0);
    AddCounts(Counter::Scr, selfDischargeMilliamps * hours / MahPerChargeCount);

    m_pack.Step(milliseconds);
}

void Chip::AddCounts(Counter counter, double counts) {
    CounterState& state = m_counters[static_cast<int>(counter)];
    // The fraction carries what did not make a whole count: 0.91 and then 0.91 gives 0 and then 1
    // count, with 0.82 left over.
    state.fraction += counts;
    const double whole = std::floor(state.fraction);
    state.fraction -= whole;
    // The registers are 16 bits wide and wrap.
    state.value = static_cast<std::uint16_t>(state.value + static_cast<std::uint32_t>(whole));
}

void Chip::FinishDueClears() {
    for (int i = 0; i < CounterCount; ++i) {
        if (m_clearDue[i] && *m_clearDue[i] <= m_nowMilliseconds) {
            m_counters[i] = CounterState{};
            m_clearDue[i].reset();
        }
    }
}

int Chip::Noise() {
    // Gives -1, 0 or +1. Each latch draws twice, so the noise sequence depends on how many steps
    // have run since seeding.
    return static_cast<int>(m_rng() % 3) - 1;
}

void Chip::LatchReadings() {
    // The converters resolve a quarter kelvin and about 2.4 mV; each reading wobbles by one count.
    const long temperature = std::lround(m_pack.TemperatureKelvin() * 4.0) + Noise();
    // Example: 298.15 K gives lround(1192.6) = 1193, so 1192 to 1194 after noise.
    m_temperatureCount = static_cast<std::uint16_t>(std::clamp(temperature, 0L, 2047L));

    const double factor = kMillivoltsPerBatteryCount + SignedGainMillivoltsPerCount();
    // Example with a zero trim: 3700 mV plus the -24 mV offset is 3676 mV, and 3676 / 2.44 =
    // 1506.6, latched as 1507 plus noise.
    const long battery = std::lround((m_pack.CellMillivolts() + kBatteryOffsetMillivolts) / factor) + Noise();
    m_batteryCount = static_cast<std::uint16_t>(std::clamp(battery, 0L, 2047L));
}

} // namespace quorvel::sim
