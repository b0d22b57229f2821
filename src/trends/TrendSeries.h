#pragma once

#include "monitor/ReadingsObserver.h"

#include <QColor>
#include <array>

namespace quorvel {

// The value axes of the Trends page: one per unit, shared by the readings in that unit.
enum class TrendAxis { Millivolts, Celsius, Milliamps, MilliampHours, Percent };
inline constexpr std::size_t TrendAxisCount = 5;

// How each reading is drawn and read out on the Trends page.
struct TrendSeriesStyle {
    UnitReading reading;
    const char* caption; // the toggle's caption and the readout's name
    const char* unit;
    TrendAxis axis;
    QColor colour;
    int decimals; // in the cursor readout
    bool shownAtStart;
};

inline const std::array<TrendSeriesStyle, UnitReadingCount> TrendSeriesStyles{{
    {UnitReading::BatteryMillivolts, "Voltage", "mV", TrendAxis::Millivolts, QColor(0, 70, 200), 1, true},
    {UnitReading::TemperatureCelsius, "Temperature", "\u00B0C", TrendAxis::Celsius, QColor(210, 90, 0), 2,
     true},
    {UnitReading::CurrentMilliamps, "Current", "mA", TrendAxis::Milliamps, QColor(0, 140, 60), 0, true},
    {UnitReading::ChargeMilliampHours, "Charge", "mAh", TrendAxis::MilliampHours, QColor(130, 40, 160), 1,
     false},
    {UnitReading::DischargeMilliampHours, "Discharge", "mAh", TrendAxis::MilliampHours, QColor(150, 90, 40),
     1, false},
    {UnitReading::RsocPercent, "RSOC", "%", TrendAxis::Percent, QColor(0, 130, 140), 1, false},
}};

inline const TrendSeriesStyle& StyleOf(UnitReading reading) {
    return TrendSeriesStyles[IndexOf(reading)];
}

} // namespace quorvel
