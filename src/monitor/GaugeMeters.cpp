/*
 * Turns one polling cycle's counter readings into meter texts and the RSOC bar's geometry, keeping
 * a ten-slot ring of current magnitudes that the average is taken over. Each UpdateMeters call
 * first advances m_sampleIndex, then writes slot index−1, and wraps to zero after the tenth, so
 * calls must come once per cycle in order. Charge and discharge share the ring; only the direction
 * named by bIsCharging is computed, and only when its timer advanced.
 */
#include "monitor/GaugeMeters.h"

#include "monitor/NumberFormat.h"
#include "monitor/ReadingUnits.h"

namespace quorvel {

namespace {
constexpr const char* ChargeUnit = "    mA";
constexpr const char* DischargeUnit = "  mA";
} // namespace

MeterReadout GaugeMeters::UpdateMeters(const MeterInputs& in, bool bIsCharging) {
    MeterReadout out;
    ++m_sampleIndex;

    const float remaining = RemainingMilliampHours(in.CcrMah, in.DcrMah);
    out.remainingCapacity = FormatNumber(remaining, "##00.0") + " mAh";

    const float rsoc = RsocPercent(remaining, in.DesignCapacity);
    out.rsoc = FormatNumber(rsoc, "##00.00") + "     %";
    out.rsocPercent = rsoc;

    // Height is remaining over design capacity times 515: 825 of 1650 mAh gives 257.5 twips, and
    // more than the design capacity is capped at 515; the top is 1500 minus the height.
    out.barHeightTwips =
        static_cast<float>(static_cast<double>(remaining) / in.DesignCapacity * BarFullTwips);
    if (out.barHeightTwips > BarFullTwips)
        out.barHeightTwips = BarFullTwips;
    out.barTopTwips = BarBottomTwips - out.barHeightTwips;

    const std::size_t slot = static_cast<std::size_t>(m_sampleIndex - 1);
    if (bIsCharging) {
        const float elapsedHours = in.CtcHours - in.CtcHoursPrev;
        // A current needs time to have passed on the charge timer; otherwise nothing changes.
        if (elapsedHours > 0) {
            m_chargeCurrent = CurrentMilliamps(in.CcrMah, in.CcrMahPrev, elapsedHours);
            out.current = FormatNumber(m_chargeCurrent, "##0000") + ChargeUnit;
            out.currentMilliamps = m_chargeCurrent;
            m_currentSamples[slot] = m_chargeCurrent;
            out.averageCurrent = AverageText(false) + ChargeUnit;
        }
    } else {
        const float elapsedHours = in.DtcHours - in.DtcHoursPrev;
        if (elapsedHours > 0) {
            m_dischargeCurrent = CurrentMilliamps(in.DcrMah, in.DcrMahPrev, elapsedHours);
            // The ring keeps magnitudes; a discharge is shown negative.
            out.current = FormatNumber(-m_dischargeCurrent, "##0000") + DischargeUnit;
            out.currentMilliamps = -m_dischargeCurrent;
            m_currentSamples[slot] = m_dischargeCurrent;
            out.averageCurrent = AverageText(true) + DischargeUnit;
        }
    }
    // After the tenth slot the index returns to zero, so the next call writes slot 0 again.
    if (m_sampleIndex == RingSlots)
        m_sampleIndex = 0;

    // Operating hours are remaining capacity over the operating current: 800 mAh at 400 mA gives
    // 2.00.
    const float operateHours = static_cast<float>(static_cast<double>(remaining) / in.OperateCurrent);
    out.operate = FormatNumber(operateHours, "##00.00") + "   hrs";
    out.temperature = FormatNumber(in.TemperatureC, "##00.00") + "   \u00B0C";
    return out;
}

std::string GaugeMeters::AverageText(bool negative) const {
    double sum = 0;
    for (float sample : m_currentSamples)
        sum += sample;
    // Divides by all ten slots, including ones still zero, so the first averages read low.
    const float average = static_cast<float>(sum / RingSlots);
    return FormatNumber(negative ? -average : average, "##0000");
}

} // namespace quorvel
