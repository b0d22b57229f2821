/*
 * Works out which stretch of wall-clock time the Trends page shows, from the chosen range and an
 * end that is either the caller's "now" or a frozen end. Window is the centre of it: SetPaused
 * reads it to freeze its end, and Zoom and Pan read it first, then switch the range to Custom with
 * a new length and, while paused, move m_pausedEnd.
 */
#include "trends/TrendView.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

void TrendView::SetRange(TrendRange range) {
    m_range = range;
}

void TrendView::SetPaused(bool paused, std::int64_t nowMsecs, const std::optional<TimeWindow>& data) {
    // The window is taken while m_paused still holds its old value, so pausing freezes the end
    // shown at that moment; pausing again while already paused keeps the earlier end.
    if (paused && !m_paused)
        m_pausedEnd = Window(nowMsecs, data).second;
    m_paused = paused;
}

TimeWindow TrendView::Window(std::int64_t nowMsecs, const std::optional<TimeWindow>& data) const {
    const std::int64_t end = m_paused ? m_pausedEnd : nowMsecs;
    switch (m_range) {
    case TrendRange::FiveMinutes:
        return {end - FiveMinutesMsecs, end};
    case TrendRange::OneHour:
        return {end - OneHourMsecs, end};
    case TrendRange::Custom:
        return {end - m_customMsecs, end};
    case TrendRange::All:
        break;
    }
    if (!data)
        return {end - FiveMinutesMsecs, end};
    // All reaches back to the first data but always spans at least ShortestMsecs: data from 0 to
    // 4000 with the end at 4000 gives a start of min(0, -6000) = -6000 and the window (-6000,
    // 4000).
    const std::int64_t start = std::min(data->first, end - ShortestMsecs);
    return {start, std::max(end, start + ShortestMsecs)};
}

void TrendView::Zoom(double factor, double anchorFraction, std::int64_t nowMsecs,
                     const std::optional<TimeWindow>& data) {
    const TimeWindow window = Window(nowMsecs, data);
    const double length = static_cast<double>(window.second - window.first);
    const std::int64_t newLength =
        std::clamp(static_cast<std::int64_t>(std::llround(length * factor)), ShortestMsecs, LongestMsecs);
    m_range = TrendRange::Custom;
    m_customMsecs = newLength;
    if (!m_paused)
        return; // following: the end stays at the newest data
    const double first = static_cast<double>(window.first);
    const double anchor = first + length * std::clamp(anchorFraction, 0.0, 1.0);
    // The anchor's distance from the start is scaled by the new length, so the anchored time stays
    // where it was: window (0, 100000), factor 0.5 and anchor 0.5 give start 25000 and end 75000.
    const double start = anchor - (anchor - first) * (static_cast<double>(newLength) / length);
    m_pausedEnd = static_cast<std::int64_t>(std::llround(start)) + newLength;
}

void TrendView::Pan(double fraction, std::int64_t nowMsecs, const std::optional<TimeWindow>& data) {
    const TimeWindow window = Window(nowMsecs, data);
    const std::int64_t length = window.second - window.first;
    m_range = TrendRange::Custom;
    m_customMsecs = length;
    m_paused = true;
    // The window is read before m_paused is set, so a following window freezes where it stands and
    // then moves; a fraction of 0.25 on a 60000 ms window moves the end 15000 ms earlier.
    m_pausedEnd =
        window.second - static_cast<std::int64_t>(std::llround(fraction * static_cast<double>(length)));
}

} // namespace quorvel
