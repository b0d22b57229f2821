/*
 * Converts the chip's register counts into mAh, hours, kelvin and Celsius, and works out remaining
 * charge, RSOC and current from them. Each function is a single formula with no shared state, and
 * the sum is done in double wherever a divisor is a double constant.
 */
#include "monitor/ReadingUnits.h"

#include <cmath>

namespace quorvel {

// For 1000 counts across 0.02 ohm: 1000 * 3.05 = 3050 microvolt-hours, / 0.02 = 152500
// microamp-hours, / 1000 = 152.5 mAh.
float CountsToMilliampHours(std::int32_t counts, float senseResistorOhm) {
    return static_cast<float>(counts * MicroVoltHoursPerCount / senseResistorOhm / 1000.0);
}

float CountsToHours(std::int32_t counts) {
    return static_cast<float>(counts / TimerCountsPerHour);
}

float KelvinToCelsius(float kelvin) {
    return kelvin - KelvinAtZeroCelsius;
}

float TemperatureCountToKelvin(std::int32_t count) {
    return static_cast<float>(count / TemperatureCountsPerKelvin);
}

long TemperatureKelvinToCount(float kelvin) {
    return std::lround(kelvin * TemperatureCountsPerKelvin);
}

float RemainingMilliampHours(float chargeMah, float dischargeMah) {
    const float remaining = chargeMah - dischargeMah;
    return remaining < 0 ? 0.0f : remaining;
}

float RsocPercent(float remainingMah, float designCapacityMah) {
    return static_cast<float>(static_cast<double>(remainingMah) / designCapacityMah * 100.0);
}

float CurrentMilliamps(float mah, float mahBefore, double hoursElapsed) {
    return static_cast<float>((static_cast<double>(mah) - static_cast<double>(mahBefore)) / hoursElapsed);
}

} // namespace quorvel
