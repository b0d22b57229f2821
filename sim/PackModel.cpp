#include "PackModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace quorvel::sim {

namespace {

constexpr std::int64_t kMinute = std::int64_t{60} * 1000;

// Charge 800 mAh in an hour, rest, take the same charge out at 400 mA over two hours, rest: the state
// of charge swings between about 35 % and 83 % and comes back to where it started.
constexpr std::array<PackPhase, 4> kPhases{{
    {800.0, 60 * kMinute},
    {0.0, 5 * kMinute},
    {-400.0, 120 * kMinute},
    {0.0, 5 * kMinute},
}};

constexpr double kInitialStateOfCharge = 0.35;
constexpr double kCellResistanceOhm = 0.08;
constexpr double kRoomCelsius = 29.0;
constexpr double kRoomSwingKelvin = 2.5;
constexpr double kRoomPeriodSeconds = 47.0 * 60.0;
// Warming at full charge current, and how quickly the cell settles to it.
constexpr double kSelfHeatingKelvinAt800mA = 2.5;
constexpr double kThermalTimeConstantSeconds = 10.0 * 60.0;
constexpr double kKelvinAtZeroCelsius = 273.15;

} // namespace

PackModel::PackModel() : m_stateOfCharge(kInitialStateOfCharge) {}

std::span<const PackPhase> PackModel::Phases() {
    return kPhases;
}

std::int64_t PackModel::CycleMilliseconds() {
    std::int64_t total = 0;
    for (const PackPhase& phase : kPhases)
        total += phase.milliseconds;
    return total;
}

const PackPhase& PackModel::PhaseNow() const {
    std::int64_t intoCycle = m_elapsedMilliseconds % CycleMilliseconds();
    for (const PackPhase& phase : kPhases) {
        if (intoCycle < phase.milliseconds)
            return phase;
        intoCycle -= phase.milliseconds;
    }
    return kPhases.back();
}

double PackModel::CurrentMilliamps() const {
    return PhaseNow().currentMilliamps;
}

std::int64_t PackModel::MillisecondsToPhaseEnd() const {
    std::int64_t intoCycle = m_elapsedMilliseconds % CycleMilliseconds();
    for (const PackPhase& phase : kPhases) {
        if (intoCycle < phase.milliseconds)
            return phase.milliseconds - intoCycle;
        intoCycle -= phase.milliseconds;
    }
    return 0;
}

void PackModel::Step(std::int64_t milliseconds) {
    const double seconds = milliseconds / 1000.0;
    const double currentMilliamps = CurrentMilliamps();
    const double chargeMah = currentMilliamps * seconds / 3600.0;
    m_stateOfCharge = std::clamp(m_stateOfCharge + chargeMah / DesignCapacityMah, 0.0, 1.0);

    const double heatingTarget = kSelfHeatingKelvinAt800mA * std::abs(currentMilliamps) / 800.0;
    const double settle = 1.0 - std::exp(-seconds / kThermalTimeConstantSeconds);
    m_selfHeatingKelvin += (heatingTarget - m_selfHeatingKelvin) * settle;

    m_elapsedMilliseconds += milliseconds;
}

double PackModel::CellMillivolts() const {
    const double soc = m_stateOfCharge;
    const double openCircuit = 3480.0 + 520.0 * soc + 120.0 * soc * soc;
    // mA times ohm gives mV: the terminal voltage sits above the open-circuit voltage while charging.
    const double terminal = openCircuit + CurrentMilliamps() * kCellResistanceOhm;
    return std::clamp(terminal, 3500.0, 4200.0);
}

double PackModel::TemperatureKelvin() const {
    const double seconds = m_elapsedMilliseconds / 1000.0;
    const double room =
        kRoomCelsius + kRoomSwingKelvin * std::sin(2.0 * std::numbers::pi * seconds / kRoomPeriodSeconds);
    return kKelvinAtZeroCelsius + room + m_selfHeatingKelvin;
}

} // namespace quorvel::sim
