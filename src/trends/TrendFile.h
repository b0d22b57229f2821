#pragma once

#include "platform/Result.h"
#include "trends/TrendStore.h"

#include <QLocale>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// One row of a data log or its CSV, in units: what the trends can draw from it. A row taken while
// the link was down or polling was paused has no readings (a gap).
struct CounterSample {
    std::int64_t msecs = 0;
    bool gap = false;
    std::optional<float> batteryMillivolts;
    std::optional<float> temperatureCelsius;
    std::optional<float> chargeMilliampHours;    // CCR
    std::optional<float> dischargeMilliampHours; // DCR
    std::optional<float> chargeHours;            // CTC
    std::optional<float> dischargeHours;         // DTC
    // The lines a data log row breaks: its blank fields are readings not taken again since the
    // link was lost (the rest of the row holds fresh readings).
    std::vector<UnitReading> missed;
};

// The pack figures the readings of a file are worked out with.
struct TrendFileSettings {
    float senseResistor = 0.02f;    // ohm
    float designCapacity = 1650.0f; // mAh
    // The locale the data log was written in: its header date and its decimal point.
    QLocale locale;
};

// Puts the rows into `store` as the polling cycle would have: each reading the row holds, the
// RSOC from the two charge counters, and the current from the change of a counter over the change
// of its timer since the row before (charge first, as the meters do; never across a gap).
void AddCounterSamples(const std::vector<CounterSample>& samples, float designCapacity, TrendStore& store);

// Reads a data log (.LOG) or the CSV written beside one, told apart by their header lines.
// A data log has no gain trim, so its voltage is the offset-corrected count at the nominal
// 2.44 mV per count; a CSV has the corrected voltage itself. Fails with EINVAL and a description
// when the file is neither.
Result ReadTrendFile(const std::string& path, const TrendFileSettings& settings,
                     std::vector<CounterSample>& samples);

// Parsers of the two layouts, for text already read.
Result ParseDataLog(const std::string& bytes, const TrendFileSettings& settings,
                    std::vector<CounterSample>& samples);
Result ParseCsvLog(const std::string& bytes, std::vector<CounterSample>& samples);

} // namespace quorvel
