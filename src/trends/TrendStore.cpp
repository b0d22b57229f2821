/*
 * Keeps, per reading, a ring of timed values of fixed capacity, with gaps stored as NaN. Times are
 * 32-bit centiseconds after one origin shared by all rings; the first point sets the origin, and
 * Rebase moves it when a point would overflow. Push keeps each ring's times non-decreasing so that
 * LowerBound can binary-search them. Decimated reduces a time window to a few points per bucket
 * for drawing, and ValueAt picks the point the cursor reads. Every change bumps the revision.
 */
#include "trends/TrendStore.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvel {

namespace {

// Stored times are whole centiseconds, so milliseconds are truncated to tens.
constexpr std::int64_t MsecsPerCenti = 10;
// About 248.5 days of centiseconds; half of it, about 124 days, lies on each side of the first
// point.
constexpr std::int64_t MaxCentis = std::numeric_limits<std::int32_t>::max();
// Marks a gap. Since NaN equals nothing, gaps are found with isnan or value != value.
constexpr float Gap = std::numeric_limits<float>::quiet_NaN();

// The smallest and the largest value of a run of points, with their times in centiseconds.
struct Extremes {
    int count = 0;
    std::int32_t lowAt = 0, highAt = 0;
    float low = 0, high = 0;

    void Add(std::int32_t at, float value) {
        if (count == 0 || value < low) {
            low = value;
            lowAt = at;
        }
        if (count == 0 || value > high) {
            high = value;
            highAt = at;
        }
        ++count;
    }
};

} // namespace

TrendStore::TrendStore(std::size_t capacityPerReading)
    : m_capacity(std::max<std::size_t>(capacityPerReading, 2)) {}

void TrendStore::Append(UnitReading reading, std::int64_t msecs, float value) {
    Push(reading, msecs, value);
}

void TrendStore::AppendGap(UnitReading reading, std::int64_t msecs) {
    const Ring& ring = m_rings[IndexOf(reading)];
    // A gap straight after a gap is not stored, so an outage of many polls costs one slot.
    if (!ring.points.empty() && std::isnan(StoredAt(ring, ring.points.size() - 1).value))
        return;
    Push(reading, msecs, Gap);
}

void TrendStore::Clear() {
    for (Ring& ring : m_rings)
        ring = Ring{};
    m_originMsecs.reset();
    ++m_revision;
}

void TrendStore::Push(UnitReading reading, std::int64_t msecs, float value) {
    // The origin lies half the 32-bit range before the first point, so that readings which come
    // in a little out of order across the rings (or rows of a file) keep their times exactly.
    if (!m_originMsecs)
        m_originMsecs = msecs - MaxCentis / 2 * MsecsPerCenti;
    // A point past the range moves the origin so that the point lands mid-range again; Rebase
    // drops whatever falls before the new origin.
    if ((msecs - *m_originMsecs) / MsecsPerCenti > MaxCentis)
        Rebase(msecs - MaxCentis / 2 * MsecsPerCenti);
    Ring& ring = m_rings[IndexOf(reading)];
    std::int64_t centis = std::max<std::int64_t>((msecs - *m_originMsecs) / MsecsPerCenti, 0);
    if (!ring.points.empty())
        centis = std::max<std::int64_t>(centis, StoredAt(ring, ring.points.size() - 1).centis);
    const Stored stored{static_cast<std::int32_t>(centis), value};
    // The ring grows until it is full; then the oldest slot, at head, is overwritten and head
    // moves on.
    if (ring.points.size() < m_capacity) {
        ring.points.push_back(stored);
    } else {
        ring.points[ring.head] = stored;
        ring.head = (ring.head + 1) % m_capacity;
    }
    ++m_revision;
}

void TrendStore::Rebase(std::int64_t newOriginMsecs) {
    // The shift is in whole centiseconds and the origin moves by exactly that much, so kept points
    // keep their times. Points before the new origin are dropped, and each ring is compacted with
    // head back at 0.
    const std::int64_t shift = (newOriginMsecs - *m_originMsecs) / MsecsPerCenti;
    for (Ring& ring : m_rings) {
        std::vector<Stored> kept;
        for (std::size_t i = 0; i < ring.points.size(); ++i) {
            const Stored& stored = StoredAt(ring, i);
            if (stored.centis >= shift)
                kept.push_back({static_cast<std::int32_t>(stored.centis - shift), stored.value});
        }
        ring.points = std::move(kept);
        ring.head = 0;
    }
    *m_originMsecs += shift * MsecsPerCenti;
}

// Index 0 is the oldest point; the ring must not be empty.
const TrendStore::Stored& TrendStore::StoredAt(const Ring& ring, std::size_t index) const {
    return ring.points[(ring.head + index) % ring.points.size()];
}

// Needs an origin: a point pushed since construction or Clear.
std::int64_t TrendStore::Msecs(const Stored& stored) const {
    return *m_originMsecs + stored.centis * MsecsPerCenti;
}

std::size_t TrendStore::Size(UnitReading reading) const {
    return m_rings[IndexOf(reading)].points.size();
}

TrendPoint TrendStore::At(UnitReading reading, std::size_t index) const {
    const Stored& stored = StoredAt(m_rings[IndexOf(reading)], index);
    TrendPoint point{Msecs(stored), std::nullopt};
    if (!std::isnan(stored.value))
        point.value = stored.value;
    return point;
}

// Gaps count: the span runs from the earliest first point of any ring to the latest last one, and
// is nothing when all rings are empty.
std::optional<std::pair<std::int64_t, std::int64_t>> TrendStore::TimeSpan() const {
    std::optional<std::pair<std::int64_t, std::int64_t>> span;
    for (const Ring& ring : m_rings) {
        if (ring.points.empty())
            continue;
        const std::int64_t first = Msecs(StoredAt(ring, 0));
        const std::int64_t last = Msecs(StoredAt(ring, ring.points.size() - 1));
        if (!span)
            span = {first, last};
        span->first = std::min(span->first, first);
        span->second = std::max(span->second, last);
    }
    return span;
}

// Returns the first index whose time is at or after msecs, or the size when there is none.
std::size_t TrendStore::LowerBound(const Ring& ring, std::int64_t msecs) const {
    std::size_t low = 0;
    std::size_t high = ring.points.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (Msecs(StoredAt(ring, middle)) < msecs)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

std::vector<QPointF> TrendStore::Decimated(UnitReading reading, std::int64_t fromMsecs, std::int64_t toMsecs,
                                           int buckets) const {
    std::vector<QPointF> out;
    const Ring& ring = m_rings[IndexOf(reading)];
    if (ring.points.empty() || toMsecs < fromMsecs)
        return out;
    buckets = std::max(buckets, 1);
    const std::size_t first = LowerBound(ring, fromMsecs);
    // toMsecs + 1 makes the window include points at toMsecs.
    const std::size_t end = LowerBound(ring, toMsecs + 1);
    auto point = [&](std::size_t index) {
        const Stored& stored = StoredAt(ring, index);
        return QPointF(static_cast<double>(Msecs(stored)), stored.value);
    };
    auto emitGap = [&](std::size_t index) {
        if (out.empty() || !std::isnan(out.back().y()))
            out.emplace_back(static_cast<double>(Msecs(StoredAt(ring, index))), Gap);
    };
    // The nearest point on either side, so that a line runs on to the edges.
    if (first > 0) {
        if (std::isnan(StoredAt(ring, first - 1).value))
            emitGap(first - 1);
        else
            out.push_back(point(first - 1));
    }

    // Per bucket: the extremes before its first gap, the gap, and the extremes after its last gap.
    // Values between two gaps of one bucket are narrower than a pixel and are left out.
    Extremes run;
    // Turns a stored centisecond time back into milliseconds; the value is unused.
    auto x = [&](std::int32_t centis) { return static_cast<double>(Msecs({centis, 0.0f})); };
    // A run's extremes in time order, one point when they are the same.
    auto flushRun = [&] {
        if (run.count == 0)
            return;
        // For example, low 3.1 at 20 cs and high 3.5 at 10 cs emit (10, 3.5) then (20, 3.1).
        if (run.lowAt == run.highAt || run.low == run.high) {
            out.emplace_back(x(run.lowAt), run.low);
        } else if (run.lowAt < run.highAt) {
            out.emplace_back(x(run.lowAt), run.low);
            out.emplace_back(x(run.highAt), run.high);
        } else {
            out.emplace_back(x(run.highAt), run.high);
            out.emplace_back(x(run.lowAt), run.low);
        }
        run = Extremes{};
    };
    bool gapInBucket = false;
    std::size_t gapIndex = 0;
    auto finishBucket = [&] {
        if (gapInBucket)
            emitGap(gapIndex);
        flushRun();
        gapInBucket = false;
    };

    // Buckets in centiseconds after the origin, as the points are stored, so that the scan
    // compares each point's time with the end of its bucket and nothing more.
    const std::int64_t fromCentis = (fromMsecs - *m_originMsecs) / MsecsPerCenti;
    const std::int64_t spanCentis = std::max<std::int64_t>((toMsecs - fromMsecs) / MsecsPerCenti, 1);
    // Below any time, so the first point opens a bucket.
    std::int64_t bucketEnd = std::numeric_limits<std::int64_t>::min();
    std::size_t index = first;
    // The ring is at most two runs of memory; each is scanned straight through.
    while (index < end) {
        const std::size_t physical = (ring.head + index) % ring.points.size();
        // Stops at the end of the window or of the array, whichever comes first; the wrapped part
        // is then read from slot 0.
        const std::size_t count = std::min(end - index, ring.points.size() - physical);
        const Stored* stored = ring.points.data() + physical;
        for (std::size_t i = 0; i < count; ++i) {
            const std::int64_t at = stored[i].centis;
            if (at >= bucketEnd) {
                finishBucket();
                const std::int64_t bucket =
                    std::clamp<std::int64_t>((at - fromCentis) * buckets / spanCentis, 0, buckets - 1);
                bucketEnd = bucket + 1 == buckets
                                ? std::numeric_limits<std::int64_t>::max()
                                : fromCentis + ((bucket + 1) * spanCentis + buckets - 1) / buckets;
            }
            const float value = stored[i].value;
            // The first gap of a bucket flushes the run before it. A later gap discards the run
            // since the previous gap, and finishBucket emits the last gap's index.
            if (value != value) { // NaN: a gap
                if (!gapInBucket)
                    flushRun();
                run = Extremes{};
                gapInBucket = true;
                gapIndex = index + i;
                continue;
            }
            run.Add(stored[i].centis, value);
        }
        index += count;
    }
    finishBucket();
    if (end < ring.points.size()) {
        if (std::isnan(StoredAt(ring, end).value))
            emitGap(end);
        else
            out.push_back(point(end));
    }
    return out;
}

std::optional<float> TrendStore::ValueAt(UnitReading reading, std::int64_t msecs,
                                         std::int64_t toleranceMsecs) const {
    const Ring& ring = m_rings[IndexOf(reading)];
    const std::size_t next = LowerBound(ring, msecs);
    std::optional<TrendPoint> before, after;
    if (next > 0)
        before = At(reading, next - 1);
    if (next < ring.points.size())
        after = At(reading, next);
    // With values on both sides, the cursor is on a drawn segment and the nearer point is read
    // whatever the tolerance; otherwise a point counts only within the tolerance. For example,
    // with 5.0 at 1000 and 6.0 at 3000, a cursor at 1800 gives 5.0; were 3000 a gap, a tolerance
    // of 500 would give nothing.
    const bool onLine = before && after && before->value && after->value;
    std::optional<TrendPoint> nearest;
    for (const std::optional<TrendPoint>& point : {before, after}) {
        if (point && point->value && (onLine || std::abs(point->msecs - msecs) <= toleranceMsecs) &&
            (!nearest || std::abs(point->msecs - msecs) < std::abs(nearest->msecs - msecs)))
            nearest = point;
    }
    if (!nearest)
        return std::nullopt;
    return nearest->value;
}

} // namespace quorvel
