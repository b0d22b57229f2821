#include "logging/CsvLog.h"

#include "logging/LogNames.h"
#include "monitor/ReadingUnits.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <csv.h>
#include <functional>

namespace quorvel {
namespace {

constexpr const char* LineEnd = "\r\n";

// The shortest fixed-point text that reads back as the same single-precision value: the figure
// the program works with, with no digits it does not have.
std::string SingleText(float value) {
    std::array<char, 64> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    return std::string(buffer.data(), result.ptr);
}

struct Inputs {
    const MonitorState& state;
    const CsvSample& sample;
};

// One of the data log's readings in the CSV: the unit of its converted column (none for the
// register bytes, which have no unit) and how to get both columns from a sample.
struct CsvReading {
    std::string_view unit;
    std::function<std::string(const Inputs&)> inUnits;
    std::function<std::string(const Inputs&)> raw;
};

std::string Decimal(std::int64_t value) {
    return std::to_string(value);
}

std::string ChargeInUnits(std::int32_t counts, const Inputs& in) {
    return SingleText(CountsToMilliampHours(counts, in.sample.senseResistor));
}

// Same order as LogNames: DCR, CCR, SCR, DTC, CTC, MODE/WOE, CLR, TEMP, BAT.
const std::array<CsvReading, 9>& CsvReadings() {
    static const std::array<CsvReading, 9> readings{{
        {"mAh", [](const Inputs& in) { return ChargeInUnits(in.state.Dcr, in); },
         [](const Inputs& in) { return Decimal(in.state.Dcr); }},
        {"mAh", [](const Inputs& in) { return ChargeInUnits(in.state.Ccr, in); },
         [](const Inputs& in) { return Decimal(in.state.Ccr); }},
        {"mAh", [](const Inputs& in) { return ChargeInUnits(in.state.Scr, in); },
         [](const Inputs& in) { return Decimal(in.state.Scr); }},
        {"h", [](const Inputs& in) { return SingleText(CountsToHours(in.state.Dtc)); },
         [](const Inputs& in) { return Decimal(in.state.Dtc); }},
        {"h", [](const Inputs& in) { return SingleText(CountsToHours(in.state.Ctc)); },
         [](const Inputs& in) { return Decimal(in.state.Ctc); }},
        {"", nullptr, [](const Inputs& in) { return Decimal(in.state.ModeWoe); }},
        {"", nullptr, [](const Inputs& in) { return Decimal(in.state.ClrReg); }},
        // The raw temperature is the register's count, four per kelvin.
        {"degC", [](const Inputs& in) { return SingleText(KelvinToCelsius(in.state.TemperatureK)); },
         [](const Inputs& in) { return Decimal(TemperatureKelvinToCount(in.state.TemperatureK)); }},
        // The raw voltage is the data log's hex text of BATH and BATL.
        {"mV", [](const Inputs& in) { return SingleText(in.sample.correctedVoltage); },
         [](const Inputs& in) { return in.state.BatRegsText; }},
    }};
    static_assert(LogNames.size() == 9);
    return readings;
}

// A row of fields separated by commas, ended with CR LF.
class Row {
public:
    void Add(std::string_view field) {
        if (m_fields++ > 0)
            m_text += ',';
        m_text += CsvField(field);
    }
    std::string End() { return m_text + LineEnd; }

private:
    std::string m_text;
    int m_fields = 0;
};

} // namespace

std::string CsvPathBeside(const std::string& logPath) {
    const std::size_t slash = logPath.find_last_of('/');
    const std::size_t dot = logPath.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    if (!hasExtension)
        return logPath + ".csv";
    std::string extension = logPath.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The CSV must never take the place of the log it belongs to.
    if (extension == "csv")
        return logPath + ".csv";
    return logPath.substr(0, dot) + ".csv";
}

std::string CsvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string IsoDateTimeWithOffset(const QDateTime& at) {
    const int offsetMinutes = at.offsetFromUtc() / 60;
    const int magnitude = std::abs(offsetMinutes);
    std::array<char, 16> offset{};
    std::snprintf(offset.data(), offset.size(), "%c%02d:%02d", offsetMinutes < 0 ? '-' : '+', magnitude / 60,
                  magnitude % 60);
    return at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString() + offset.data();
}

std::string CsvHeaderRow(const std::string& logRegisterList) {
    Row row;
    row.Add("Date and time");
    row.Add("Elapsed (s)");
    for (std::size_t i = 0; i < LogNames.size(); ++i) {
        if (!LogListSelects(logRegisterList, LogNames[i]))
            continue;
        const std::string name(LogNames[i]);
        const CsvReading& reading = CsvReadings()[i];
        if (reading.inUnits)
            row.Add(name + " (" + std::string(reading.unit) + ")");
        row.Add(name + " raw");
    }
    row.Add("Link");
    return row.End();
}

std::string CsvSampleRow(const std::string& logRegisterList, const MonitorState& state,
                         const CsvSample& sample) {
    const Inputs in{state, sample};
    Row row;
    row.Add(IsoDateTimeWithOffset(sample.at));
    row.Add(Decimal(sample.elapsedSeconds));
    for (std::size_t i = 0; i < LogNames.size(); ++i) {
        if (!LogListSelects(logRegisterList, LogNames[i]))
            continue;
        const CsvReading& reading = CsvReadings()[i];
        // Blank where the data log is blank: a reading with no good read behind it, and the
        // voltage before the first voltage step. A plot shows a gap there, not a value.
        const bool blank = state.NotRead(static_cast<Reading>(i)) ||
                           (static_cast<Reading>(i) == Reading::Bat && state.BatRegsText.empty());
        if (reading.inUnits)
            row.Add(blank ? std::string() : reading.inUnits(in));
        row.Add(blank ? std::string() : reading.raw(in));
    }
    row.Add(LinkStateText(sample.link));
    return row.End();
}

Result ReadCsvRecords(const std::string& bytes, std::vector<std::vector<std::string>>& records) {
    struct Sink {
        std::vector<std::vector<std::string>>* records;
        std::vector<std::string> record;
    } sink{&records, {}};
    csv_parser parser{};
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0)
        return {ENOMEM, std::strerror(ENOMEM)};
    // Blanks around a field are part of it.
    csv_set_space_func(&parser, [](unsigned char) { return 0; });
    auto onField = [](void* field, std::size_t size, void* data) {
        static_cast<Sink*>(data)->record.emplace_back(static_cast<const char*>(field), size);
    };
    auto onRecord = [](int, void* data) {
        Sink& s = *static_cast<Sink*>(data);
        s.records->push_back(std::move(s.record));
        s.record.clear();
    };
    Result result;
    if (csv_parse(&parser, bytes.data(), bytes.size(), onField, onRecord, &sink) != bytes.size() ||
        csv_fini(&parser, onField, onRecord, &sink) != 0)
        result = {EINVAL, std::string("not a valid CSV file: ") + csv_strerror(csv_error(&parser))};
    csv_free(&parser);
    return result;
}

std::string_view LinkStateText(LinkState link) {
    switch (link) {
    case LinkState::Up:
        return "up";
    case LinkState::Down:
        return "down";
    case LinkState::Paused:
        return "paused";
    case LinkState::Silent:
        return "silent";
    }
    return "down";
}

} // namespace quorvel
