#pragma once

#include <cstdint>
#include <optional>
#include <utility>

namespace quorvel {

// Which stretch of time the Trends page shows.
enum class TrendRange { FiveMinutes, OneHour, All, Custom };

using TimeWindow = std::pair<std::int64_t, std::int64_t>; // wall-clock msecs, start and end

// The time window of the Trends page. Unless paused it follows the newest data: its end is "now"
// (the wall clock for live readings, the last row of a file). Pausing freezes the end; panning
// pauses; zooming keeps the time under the pointer in its place (or, while following, the end).
class TrendView {
public:
    static constexpr std::int64_t FiveMinutesMsecs = 5LL * 60 * 1000;
    static constexpr std::int64_t OneHourMsecs = 60LL * 60 * 1000;
    static constexpr std::int64_t ShortestMsecs = 10LL * 1000;
    static constexpr std::int64_t LongestMsecs = 400LL * 24 * 60 * 60 * 1000;

    void SetRange(TrendRange range);
    TrendRange Range() const { return m_range; }
    // Pausing at `nowMsecs` freezes the window where it is; resuming follows the newest data again.
    void SetPaused(bool paused, std::int64_t nowMsecs, const std::optional<TimeWindow>& data);
    bool Paused() const { return m_paused; }

    // Scales the window's length by `factor` (below 1 zooms in) around `anchorFraction` of its width.
    void Zoom(double factor, double anchorFraction, std::int64_t nowMsecs,
              const std::optional<TimeWindow>& data);
    // Moves the window back in time by `fraction` of its width (negative: forward); pauses.
    void Pan(double fraction, std::int64_t nowMsecs, const std::optional<TimeWindow>& data);

    // The window at `nowMsecs` for data spanning `data` (none while there is no data yet).
    TimeWindow Window(std::int64_t nowMsecs, const std::optional<TimeWindow>& data) const;

private:
    TrendRange m_range = TrendRange::FiveMinutes;
    std::int64_t m_customMsecs = FiveMinutesMsecs; // the length of a Custom window
    bool m_paused = false;
    std::int64_t m_pausedEnd = 0;
};

} // namespace quorvel
