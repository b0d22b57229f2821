#pragma once

#include "monitor/ReadingsObserver.h"
#include "trends/TrendStore.h"

#include <cstdint>
#include <functional>

namespace quorvel {

// Puts each reading of the polling cycle into a trend store at the wall-clock time it arrives.
class TrendRecorder final : public ReadingsObserver {
public:
    // `nowMsecs`: wall-clock milliseconds since the epoch.
    TrendRecorder(TrendStore& store, std::function<std::int64_t()> nowMsecs)
        : m_store(store), m_nowMsecs(std::move(nowMsecs)) {}

    void ReadingTaken(UnitReading reading, double value) override {
        m_store.Append(reading, m_nowMsecs(), static_cast<float>(value));
    }
    void ReadingMissed(UnitReading reading) override { m_store.AppendGap(reading, m_nowMsecs()); }

private:
    TrendStore& m_store;
    std::function<std::int64_t()> m_nowMsecs;
};

} // namespace quorvel
