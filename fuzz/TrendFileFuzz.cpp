// The files the Trends page opens: a data log or the CSV beside one, whatever they hold, read
// into a small store so that its rings wrap.
// Input: the layout (even: data log, odd: CSV), then the file's content.

#include "Check.h"
#include "FuzzInput.h"
#include "trends/TrendFile.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvel;
    fuzz::FuzzInput input(data, size);
    const bool csv = input.Flag();
    const std::string bytes = input.Rest();

    const TrendFileSettings settings{.senseResistor = 0.02f,
                                     .designCapacity = 1650.0f,
                                     .locale = QLocale(QLocale::English, QLocale::UnitedStates)};
    std::vector<CounterSample> samples;
    const Result read = csv ? ParseCsvLog(bytes, samples) : ParseDataLog(bytes, settings, samples);
    fuzz::Check(read.Ok() || !read.description.empty(), "a file that is refused says why");

    TrendStore store(64);
    AddCounterSamples(samples, settings.designCapacity, store);
    for (const UnitReading reading : AllUnitReadings)
        fuzz::Check(store.Size(reading) <= store.Capacity(), "a ring keeps its size");
    return 0;
}
