#pragma once

#include <array>
#include <optional>
#include <string>

namespace quorvel {

// What the meters are computed from: the counter readings of the polling cycle, this cycle's and
// the previous cycle's, and the start-up constants.
struct MeterInputs {
    float CcrMah = 0, CcrMahPrev = 0;
    float DcrMah = 0, DcrMahPrev = 0;
    float CtcHours = 0, CtcHoursPrev = 0;
    float DtcHours = 0, DtcHoursPrev = 0;
    float TemperatureC = 0;
    float DesignCapacity = 1650; // mAh
    float OperateCurrent = 400;  // mA
};

// The texts and the RSOC bar one update produces. The current texts are absent when the timer of
// the direction did not advance (no current can be computed, the labels keep their texts).
struct MeterReadout {
    std::string remainingCapacity;             // lblMeter(0)
    std::string rsoc;                          // lblMeter(1)
    std::string operate;                       // lblMeter(2)
    std::string temperature;                   // lblMeter(4)
    std::optional<std::string> current;        // lblMeter(6)
    std::optional<std::string> averageCurrent; // lblMeter(7)
    float barHeightTwips = 0;
    float barTopTwips = 0;
    float rsocPercent = 0;
    // The current behind `current`, in mA: negative while discharging.
    std::optional<float> currentMilliamps;
};

// The battery gauge: remaining capacity, RSOC with its bar, operating time and the currents, with
// the ring of the last ten current samples that the average is taken over.
class GaugeMeters {
public:
    static constexpr float BarBottomTwips = 1500;
    static constexpr float BarFullTwips = 515;
    static constexpr int RingSlots = 10;

    MeterReadout UpdateMeters(const MeterInputs& in, bool bIsCharging);

    int SampleIndex() const { return m_sampleIndex; }
    // Slot n of the ring (1..10).
    float CurrentSample(int slot) const { return m_currentSamples[static_cast<std::size_t>(slot - 1)]; }
    float ChargeCurrent() const { return m_chargeCurrent; }
    float DischargeCurrent() const { return m_dischargeCurrent; }

private:
    std::string AverageText(bool negative) const;

    int m_sampleIndex = 0;
    std::array<float, RingSlots> m_currentSamples{};
    float m_chargeCurrent = 0;
    float m_dischargeCurrent = 0;
};

} // namespace quorvel
