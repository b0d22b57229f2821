#pragma once

#include "monitor/MonitorState.h"
#include "monitor/ReadingsObserver.h"
#include "monitor/RegisterTable.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace quorvel {

// The readings one register feeds, and so the readings a failed read of it leaves without a value:
// the polling cycle blanks them when the read fails, and the trend reader when the register's
// column of a data log row is blank.
struct RegisterReadings {
    // The data log's reading the register's step in the polling cycle reads; none for BATH and
    // BATL, whose reading comes from the voltage step alone.
    std::optional<Reading> logged;
    // The readings in units that rest on the register, in the order they are reported missed.
    std::array<UnitReading, 3> units{};
    std::size_t unitCount = 0;

    constexpr std::span<const UnitReading> Units() const { return {units.data(), unitCount}; }
};

namespace detail {
constexpr RegisterReadings ReadingsOfProcessing(RowProcessing processing) {
    using U = UnitReading;
    switch (processing) {
    case RowProcessing::TemperatureLow:
    case RowProcessing::Temperature:
        return {Reading::Temperature, {U::TemperatureCelsius}, 1};
    case RowProcessing::ModeWoe:
        return {Reading::ModeWoe, {}, 0};
    case RowProcessing::Clr:
        return {Reading::Clr, {}, 0};
    // The current is worked out over the change of the counters and their timers.
    case RowProcessing::Ctc:
        return {Reading::Ctc, {U::CurrentMilliamps}, 1};
    case RowProcessing::Dtc:
        return {Reading::Dtc, {U::CurrentMilliamps}, 1};
    case RowProcessing::Scr:
        return {Reading::Scr, {}, 0};
    case RowProcessing::Ccr:
        return {Reading::Ccr, {U::ChargeMilliampHours, U::CurrentMilliamps, U::RsocPercent}, 3};
    case RowProcessing::Dcr:
        return {Reading::Dcr, {U::DischargeMilliampHours, U::CurrentMilliamps, U::RsocPercent}, 3};
    case RowProcessing::Bath:
        return {std::nullopt, {U::BatteryMillivolts}, 1};
    case RowProcessing::None:
        break;
    }
    return {};
}

// By grid row (index row - 1): a register pair's readings are named on its high-byte row, and the
// low-byte row feeds the same.
inline constexpr std::array<RegisterReadings, RegisterRowCount> ReadingsByRow = [] {
    std::array<RegisterReadings, RegisterRowCount> table{};
    for (const RegisterRow& reg : RegisterTable)
        table[static_cast<std::size_t>(reg.row - 1)] = ReadingsOfProcessing(
            reg.read == RowRead::WordLow ? RegisterAt(reg.row - 1).processing : reg.processing);
    return table;
}();
} // namespace detail

constexpr const RegisterReadings& ReadingsOf(const RegisterRow& reg) {
    return detail::ReadingsByRow[static_cast<std::size_t>(reg.row - 1)];
}

// The register row the data log names `logName` (nullptr for a name it does not use).
constexpr const RegisterRow* RowLoggedAs(std::string_view logName) {
    if (logName.empty())
        return nullptr;
    for (const RegisterRow& reg : RegisterTable)
        if (reg.logName == logName)
            return &reg;
    return nullptr;
}

// The data log's name for one of its readings ("DCR", "TEMP", "BAT").
constexpr std::string_view LogNameOf(Reading reading) {
    return LoggingNames[static_cast<std::size_t>(reading)];
}

// Each reading of the data log is named on the row whose step reads it (the voltage step reads BAT).
static_assert([] {
    for (std::size_t i = 0; i < ReadingCount; ++i) {
        const auto reading = static_cast<Reading>(i);
        const RegisterRow* reg = RowLoggedAs(LogNameOf(reading));
        if (reg == nullptr ||
            ReadingsOf(*reg).logged != (reading == Reading::Bat ? std::nullopt : std::optional(reading)))
            return false;
    }
    return true;
}());

} // namespace quorvel
