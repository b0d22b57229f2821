#pragma once

#include <cstdint>
#include <span>

namespace quorvel::sim {

// One stretch of the simulated duty cycle. Positive current charges the cell, negative discharges it.
struct PackPhase {
    double currentMilliamps;
    std::int64_t milliseconds;
};

// The battery pack the chip sits in: a single Li-ion cell that runs through a fixed charge / rest /
// discharge / rest cycle, with a cell voltage that follows its state of charge and a temperature that
// drifts with the room and warms with the current. Purely a function of simulated time, so a test
// that advances the same time sees the same pack.
class PackModel {
public:
    static constexpr double DesignCapacityMah = 1650.0;

    PackModel();

    static std::span<const PackPhase> Phases();
    static std::int64_t CycleMilliseconds();

    // Moves the pack on by a short stretch of simulated time. Callers keep steps within one phase
    // (see MillisecondsToPhaseEnd) so the current is constant over a step.
    void Step(std::int64_t milliseconds);

    std::int64_t ElapsedMilliseconds() const { return m_elapsedMilliseconds; }
    double CurrentMilliamps() const;
    std::int64_t MillisecondsToPhaseEnd() const;
    double StateOfCharge() const { return m_stateOfCharge; }
    double CellMillivolts() const;
    double TemperatureKelvin() const;

private:
    const PackPhase& PhaseNow() const;

    std::int64_t m_elapsedMilliseconds = 0;
    double m_stateOfCharge;
    double m_selfHeatingKelvin = 0.0;
};

} // namespace quorvel::sim
