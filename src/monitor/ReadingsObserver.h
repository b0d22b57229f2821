#pragma once

#include <array>
#include <string_view>

namespace quorvel {

// The readings the polling cycle works out in engineering units, as it takes them.
enum class UnitReading {
    BatteryMillivolts,      // corrected battery voltage
    TemperatureCelsius,     //
    CurrentMilliamps,       // from the counter and timer changes; negative while discharging
    ChargeMilliampHours,    // CCR
    DischargeMilliampHours, // DCR
    RsocPercent,            // relative state of charge, as the meters work it out
};
inline constexpr std::size_t UnitReadingCount = 6;

inline constexpr std::array<UnitReading, UnitReadingCount> AllUnitReadings{
    UnitReading::BatteryMillivolts,   UnitReading::TemperatureCelsius,     UnitReading::CurrentMilliamps,
    UnitReading::ChargeMilliampHours, UnitReading::DischargeMilliampHours, UnitReading::RsocPercent,
};

inline constexpr std::size_t IndexOf(UnitReading reading) {
    return static_cast<std::size_t>(reading);
}

// Told of every reading the polling cycle takes. A reading is made of good replies only; when a
// read behind it fails, or the link is down, the observer hears that the reading was missed
// instead, so that it can leave a gap rather than carry an old value on.
class ReadingsObserver {
public:
    virtual ~ReadingsObserver() = default;
    virtual void ReadingTaken(UnitReading reading, double value) = 0;
    virtual void ReadingMissed(UnitReading reading) = 0;
};

// The state of the link as the polling cycle last found it.
enum class LinkState {
    Up,     // the last read of the cycle was answered in sync
    Down,   // it was not: no reply, or the reply was out of sync
    Paused, // polling is held back ("Scan" cleared, a menu, a dialog, a command): the readings
            // are the last ones taken
    Silent, // a whole polling cycle went by with no good reply: the board does not answer
};

} // namespace quorvel
