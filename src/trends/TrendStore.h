#pragma once

#include "monitor/ReadingsObserver.h"

#include <QPointF>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace quorvel {

// One point of a trend: wall-clock milliseconds since the epoch and the value in units; a gap
// (a reading that failed, a link that was down) is a point without a value.
struct TrendPoint {
    std::int64_t msecs = 0;
    std::optional<float> value;
};

// The readings over time, one bounded ring per reading: when a ring is full the oldest point
// makes room for the newest. Points are kept in time order (a clock that steps back is held at
// the last time), and two gaps in a row are one gap.
class TrendStore {
public:
    // A full cycle of the register page takes at least 17 ticks of 200 ms and gives each reading
    // once; a week of that fits with room to spare.
    static constexpr std::size_t DefaultCapacity = 7 * 24 * 3600 * 10 / (17 * 2) + 4096;

    explicit TrendStore(std::size_t capacityPerReading = DefaultCapacity);

    void Append(UnitReading reading, std::int64_t msecs, float value);
    void AppendGap(UnitReading reading, std::int64_t msecs);
    void Clear();

    std::size_t Size(UnitReading reading) const;
    TrendPoint At(UnitReading reading, std::size_t index) const;
    std::size_t Capacity() const { return m_capacity; }
    // Grows with every change, so a view can tell whether it has anything new to draw.
    std::uint64_t Revision() const { return m_revision; }

    // The time span of all points, or nothing while the store is empty.
    std::optional<std::pair<std::int64_t, std::int64_t>> TimeSpan() const;

    // The points between `fromMsecs` and `toMsecs` thinned to at most about two per bucket (the
    // smallest and the largest value of each, in time order), with the nearest point on either
    // side so that a line runs on to the edges. A NaN y marks a gap.
    std::vector<QPointF> Decimated(UnitReading reading, std::int64_t fromMsecs, std::int64_t toMsecs,
                                   int buckets) const;

    // What the line shows at `msecs`: the value of the nearer of the two points around it while
    // the line runs between them, or of a point within `toleranceMsecs` at either end of a line;
    // nothing in a gap or away from the points.
    std::optional<float> ValueAt(UnitReading reading, std::int64_t msecs, std::int64_t toleranceMsecs) const;

private:
    // Points are stored compactly: milliseconds after the store's origin in 32 bits (24 days)
    // would be too short, so centiseconds (248 days). When even that runs out the origin moves on,
    // and points more than four months older than the newest are dropped.
    struct Stored {
        std::int32_t centis;
        float value; // NaN: a gap
    };
    struct Ring {
        std::vector<Stored> points;
        std::size_t head = 0; // index of the oldest point once the ring is full
    };

    void Push(UnitReading reading, std::int64_t msecs, float value);
    const Stored& StoredAt(const Ring& ring, std::size_t index) const;
    std::int64_t Msecs(const Stored& stored) const;
    // Index of the first point at or after `msecs`.
    std::size_t LowerBound(const Ring& ring, std::int64_t msecs) const;
    void Rebase(std::int64_t newOriginMsecs);

    std::size_t m_capacity;
    std::array<Ring, UnitReadingCount> m_rings;
    std::optional<std::int64_t> m_originMsecs;
    std::uint64_t m_revision = 0;
};

} // namespace quorvel
