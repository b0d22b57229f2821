#include "monitor/ReadingUnits.h"

namespace quorvel {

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
    return static_cast<float>(count / 4.0);
}

} // namespace quorvel
