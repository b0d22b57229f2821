#pragma once

#include <cstdint>

namespace quorvel {

// Register counts in engineering units. The polling cycle, the CSV beside the data log and the
// trends all convert through these, so a figure is the same wherever it is shown or written.
// Quotients are formed in double and stored as single precision, as the register page shows them.

// Charge per count of DCR, CCR and SCR across the sense resistor, in microvolt-hours.
inline constexpr double MicroVoltHoursPerCount = 3.05;
// DTC and CTC count 4096 per hour.
inline constexpr double TimerCountsPerHour = 4096.0;
// The register page's Celsius is kelvin minus 273 (not 273.15); every figure keeps to it.
inline constexpr float KelvinAtZeroCelsius = 273.0f;
// The temperature register counts quarter kelvins.
inline constexpr double TemperatureCountsPerKelvin = 4.0;

// A charge counter (DCR, CCR, SCR) in mAh for a sense resistor in ohm.
float CountsToMilliampHours(std::int32_t counts, float senseResistorOhm);
// A timer counter (DTC, CTC) in hours.
float CountsToHours(std::int32_t counts);
float KelvinToCelsius(float kelvin);
// The temperature register's 11-bit count (four counts per kelvin) as the reading in kelvin.
float TemperatureCountToKelvin(std::int32_t count);
// The reading in kelvin as the temperature register's count, to the nearest count.
long TemperatureKelvinToCount(float kelvin);

// What the two charge counters leave of the pack's charge, in mAh: charge in less charge out, never
// below zero.
float RemainingMilliampHours(float chargeMah, float dischargeMah);
// The remaining charge as a percentage of the design capacity (RSOC).
float RsocPercent(float remainingMah, float designCapacityMah);
// The current in mA from a charge counter's change over the hours its timer counted meanwhile.
// The counters only count up, so this is the current's size either way; a discharge gets its minus
// sign from the caller.
float CurrentMilliamps(float mah, float mahBefore, double hoursElapsed);

} // namespace quorvel
