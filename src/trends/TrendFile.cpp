/*
 * Turns a trend file into CounterSamples, and the samples into a TrendStore. ReadTrendFile reads
 * the whole file and, by its opening text, hands it to ParseCsvLog or ParseDataLog. Each parser
 * appends one sample per usable row to the caller's vector and skips rows it cannot match.
 * AddCounterSamples then walks the samples in order, appending the readings present, the gaps, and
 * the RSOC and current it derives from the counters.
 */
#include "trends/TrendFile.h"

#include "logging/CsvLog.h"
#include "logging/LogFormat.h"
#include "monitor/ReadingUnits.h"
#include "monitor/RegisterReadings.h"
#include "monitor/VoltageConversion.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

namespace quorvel {

namespace {

// Also the fewest lines accepted, checked before lines[1] and lines[4] are read; rows start at
// index 6.
constexpr int SampleLinesFrom = 6; // lines 1 to 6 are the data log's header
// ReadTrendFile picks the CSV parser when the bytes open with this, bare or quoted; ParseCsvLog
// then requires it as the first cell.
constexpr const char* CsvFirstColumn = "Date and time";

Result Invalid(const std::string& why) {
    return {EINVAL, why};
}

// QString::toFloat reads '.' as the decimal point whatever the locale. Blank or non-numeric text
// gives nothing, so the reading stays absent rather than zero.
std::optional<float> Number(const QString& text) {
    bool ok = false;
    const float value = text.trimmed().toFloat(&ok);
    return ok ? std::optional<float>(value) : std::nullopt;
}

std::optional<int> HexByteValue(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok, 16);
    return ok && value >= 0 && value <= 0xFF ? std::optional<int>(value) : std::nullopt;
}

// "9D 40": BATH and BATL as the data log writes them.
std::optional<float> VoltageFromRegisterText(const QString& text) {
    // Runs of spaces count as one separator; anything but two byte texts gives no voltage.
    const QStringList bytes = text.trimmed().split(u' ', Qt::SkipEmptyParts);
    if (bytes.size() != 2)
        return std::nullopt;
    const std::optional<int> bath = HexByteValue(bytes[0]);
    const std::optional<int> batl = HexByteValue(bytes[1]);
    if (!bath || !batl)
        return std::nullopt;
    return ConvertVoltage(*bath, *batl, 0).correctedVoltage;
}

// Dropping a trailing CR makes CRLF and LF files give the same lines.
QStringList Lines(const std::string& bytes) {
    QStringList lines =
        QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size())).split(u'\n');
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

// The start of a data log from its second line: in the locale it was written in, or failing that
// in one of the usual ones.
std::optional<QDateTime> LogStart(const QString& line, const QLocale& locale) {
    // Only the text before the first tab is parsed. The first candidate that parses wins, so a
    // date that several locales accept is read the way the earliest of them reads it.
    const QString text = line.section(u'\t', 0, 0);
    for (const QLocale& candidate :
         {locale, QLocale::system(), QLocale(QLocale::English, QLocale::UnitedStates),
          QLocale(QLocale::English, QLocale::UnitedKingdom), QLocale::c()}) {
        if (std::optional<QDateTime> at = ParseLogDateAndTime(text, candidate))
            return at;
    }
    return std::nullopt;
}

} // namespace

void AddCounterSamples(const std::vector<CounterSample>& samples, float designCapacity, TrendStore& store) {
    // Points into `samples`; it is cleared at a gap so that no current is worked out across one.
    const CounterSample* previous = nullptr;
    for (const CounterSample& sample : samples) {
        if (sample.gap) {
            for (UnitReading reading : AllUnitReadings)
                store.AppendGap(reading, sample.msecs);
            previous = nullptr;
            continue;
        }
        // Blank fields of a data log row break just their own readings, and `previous` is kept.
        for (UnitReading reading : sample.missed)
            store.AppendGap(reading, sample.msecs);
        auto add = [&](UnitReading reading, const std::optional<float>& value) {
            if (value)
                store.Append(reading, sample.msecs, *value);
        };
        add(UnitReading::BatteryMillivolts, sample.batteryMillivolts);
        add(UnitReading::TemperatureCelsius, sample.temperatureCelsius);
        add(UnitReading::ChargeMilliampHours, sample.chargeMilliampHours);
        add(UnitReading::DischargeMilliampHours, sample.dischargeMilliampHours);
        if (sample.chargeMilliampHours && sample.dischargeMilliampHours) {
            const float remaining =
                RemainingMilliampHours(*sample.chargeMilliampHours, *sample.dischargeMilliampHours);
            store.Append(UnitReading::RsocPercent, sample.msecs, RsocPercent(remaining, designCapacity));
        }
        if (previous) {
            // A counter that went down was cleared: no current can be told from it.
            auto current = [](const std::optional<float>& charge, const std::optional<float>& chargeBefore,
                              const std::optional<float>& hours,
                              const std::optional<float>& hoursBefore) -> std::optional<float> {
                // No current without both counters and both timers, when the timer did not
                // advance, or when the counter fell. For example, CCR 100.0 to 100.5 mAh over CTC
                // 2.00 to 2.01 h passes 100.5, 100.0 and about 0.01 h.
                if (!charge || !chargeBefore || !hours || !hoursBefore || *hours <= *hoursBefore ||
                    *charge < *chargeBefore)
                    return std::nullopt;
                return CurrentMilliamps(*charge, *chargeBefore,
                                        static_cast<double>(*hours) - static_cast<double>(*hoursBefore));
            };
            // Charge is tried first, and discharge only when charge gives nothing; a discharge
            // current is stored negated, so it plots below zero.
            if (const auto charging = current(sample.chargeMilliampHours, previous->chargeMilliampHours,
                                              sample.chargeHours, previous->chargeHours))
                store.Append(UnitReading::CurrentMilliamps, sample.msecs, *charging);
            else if (const auto discharging =
                         current(sample.dischargeMilliampHours, previous->dischargeMilliampHours,
                                 sample.dischargeHours, previous->dischargeHours))
                store.Append(UnitReading::CurrentMilliamps, sample.msecs, -*discharging);
        }
        previous = &sample;
    }
}

Result ParseDataLog(const std::string& bytes, const TrendFileSettings& settings,
                    std::vector<CounterSample>& samples) {
    const QStringList lines = Lines(bytes);
    // The headings sit on the fifth line (index 4) and begin with Sample.
    if (lines.size() < SampleLinesFrom || !lines[4].startsWith(QStringLiteral("Sample")))
        return Invalid("not a data log: its fifth line holds no column headings");
    const std::optional<QDateTime> start = LogStart(lines[1], settings.locale);
    if (!start)
        return Invalid("the start date on the second line of the data log cannot be read");

    // The first three columns are fixed, the third holding elapsed seconds; the rest are register
    // headings, with blank trailing ones dropped.
    QStringList names = lines[4].split(u'\t');
    names = names.mid(3);
    for (QString& name : names)
        name = name.trimmed();
    while (!names.isEmpty() && names.back().isEmpty())
        names.pop_back();

    const QString decimalPoint = settings.locale.decimalPoint();
    for (qsizetype i = SampleLinesFrom; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(u'\t');
        // A line cut short, or one written after the selection changed, cannot be matched to the
        // column headings.
        if (fields.size() != names.size() + 3)
            continue;
        bool ok = false;
        const qint64 elapsed = fields[2].trimmed().toLongLong(&ok);
        if (!ok)
            continue;
        CounterSample sample;
        // For example, a start of 10:00:00 and an elapsed 90 gives 10:01:30, stored as
        // milliseconds since the epoch.
        sample.msecs = start->addSecs(elapsed).toMSecsSinceEpoch();
        std::map<QString, QString> values;
        for (qsizetype n = 0; n < names.size(); ++n)
            values[names[n]] = fields[n + 3].trimmed();
        auto field = [&](Reading reading) {
            const std::string_view name = LogNameOf(reading);
            return values.find(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
        };
        // Decimal integer counts; a missing heading, a blank field or non-integer text gives
        // nothing.
        auto counts = [&](Reading reading) -> std::optional<std::int32_t> {
            const auto it = field(reading);
            if (it == values.end())
                return std::nullopt;
            const int value = it->second.toInt(&ok);
            return ok ? std::optional<std::int32_t>(value) : std::nullopt;
        };
        if (const auto dcr = counts(Reading::Dcr))
            sample.dischargeMilliampHours = CountsToMilliampHours(*dcr, settings.senseResistor);
        if (const auto ccr = counts(Reading::Ccr))
            sample.chargeMilliampHours = CountsToMilliampHours(*ccr, settings.senseResistor);
        if (const auto dtc = counts(Reading::Dtc))
            sample.dischargeHours = CountsToHours(*dtc);
        if (const auto ctc = counts(Reading::Ctc))
            sample.chargeHours = CountsToHours(*ctc);
        // The log writes kelvin with the locale's decimal point, which is swapped for '.' since
        // Number reads only that: "298,15" under a comma locale becomes 298.15.
        if (const auto temp = field(Reading::Temperature); temp != values.end()) {
            QString kelvin = temp->second;
            kelvin.replace(decimalPoint, QStringLiteral("."));
            if (const std::optional<float> k = Number(kelvin))
                sample.temperatureCelsius = KelvinToCelsius(*k);
        }
        if (const auto bat = field(Reading::Bat); bat != values.end())
            sample.batteryMillivolts = VoltageFromRegisterText(bat->second);
        // The readings each blank field leaves without a value, as a failed read of its register would.
        for (const auto& [name, value] : values) {
            if (!value.isEmpty())
                continue;
            // A heading that names no known register is passed over. For a known one, every unit
            // reading of its register is marked missed, and AddCounterSamples turns each into a
            // gap at this row's time.
            if (const RegisterRow* reg = RowLoggedAs(name.toStdString())) {
                const std::span<const UnitReading> readings = ReadingsOf(*reg).Units();
                sample.missed.insert(sample.missed.end(), readings.begin(), readings.end());
            }
        }
        samples.push_back(sample);
    }
    // Having no usable row is not a failure: nothing is appended.
    return {};
}

Result ParseCsvLog(const std::string& bytes, std::vector<CounterSample>& samples) {
    std::vector<std::vector<std::string>> records;
    if (Result read = ReadCsvRecords(bytes, records); !read.Ok())
        return read;
    if (records.empty() || records.front().empty() || records.front().front() != CsvFirstColumn)
        return Invalid("not a data log CSV: its first column is not \"" + std::string(CsvFirstColumn) + "\"");
    const std::vector<std::string>& header = records.front();
    // Exact heading match; a column the file lacks leaves that reading empty in every row.
    auto column = [&](std::string_view name) -> std::optional<std::size_t> {
        const auto it = std::find(header.begin(), header.end(), name);
        return it == header.end() ? std::nullopt : std::optional<std::size_t>(it - header.begin());
    };
    const auto link = column("Link");
    const auto voltage = column("BAT (mV)");
    const auto temperature = column("TEMP (degC)");
    const auto charge = column("CCR (mAh)");
    const auto discharge = column("DCR (mAh)");
    const auto chargeHours = column("CTC (h)");
    const auto dischargeHours = column("DTC (h)");

    for (std::size_t r = 1; r < records.size(); ++r) {
        const std::vector<std::string>& record = records[r];
        // A row of another width is skipped, so every header index is in range for the rows kept.
        if (record.size() != header.size())
            continue;
        const QDateTime at = QDateTime::fromString(QString::fromStdString(record[0]), Qt::ISODate);
        if (!at.isValid())
            continue;
        CounterSample sample;
        sample.msecs = at.toMSecsSinceEpoch();
        // Rows without fresh readings: the link was down, or polling was paused.
        sample.gap = link && record[*link] != LinkStateText(LinkState::Up);
        // Values are read for gap rows too, though AddCounterSamples skips them; with no Link
        // column, no row is a gap. A missing column or a non-numeric cell gives nothing.
        auto value = [&](const std::optional<std::size_t>& index) -> std::optional<float> {
            if (!index)
                return std::nullopt;
            return Number(QString::fromStdString(record[*index]));
        };
        sample.batteryMillivolts = value(voltage);
        sample.temperatureCelsius = value(temperature);
        sample.chargeMilliampHours = value(charge);
        sample.dischargeMilliampHours = value(discharge);
        sample.chargeHours = value(chargeHours);
        sample.dischargeHours = value(dischargeHours);
        samples.push_back(sample);
    }
    return {};
}

Result ReadTrendFile(const std::string& path, const TrendFileSettings& settings,
                     std::vector<CounterSample>& samples) {
    std::ifstream in(path, std::ios::binary);
    // When a failed open leaves errno at 0, the failure is reported as ENOENT, code and text
    // alike.
    if (!in)
        return {errno != 0 ? errno : ENOENT, std::strerror(errno != 0 ? errno : ENOENT)};
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // rfind at position 0 tests only the start. Anything not opening with the heading goes to
    // ParseDataLog, which rejects what is not a data log.
    if (bytes.rfind(CsvFirstColumn, 0) == 0 || bytes.rfind(std::string("\"") + CsvFirstColumn, 0) == 0)
        return ParseCsvLog(bytes, samples);
    return ParseDataLog(bytes, settings, samples);
}

} // namespace quorvel
