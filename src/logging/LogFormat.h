#pragma once

#include "monitor/MonitorState.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

namespace quorvel {

// The text of the data log file: tab-separated, fixed-width fields, CR LF line ends, in the
// local 8-bit encoding. Dates, times and the decimal point follow the given locale.

// A field of `width` characters: the text cut to its first `width` characters or padded with
// blanks on the right.
QString PadField(const QString& text, int width);

// The locale's short date (with a four-digit year) followed by its time of day with seconds.
QString LogDateAndTime(const QDateTime& at, const QLocale& locale);
// Reads back what LogDateAndTime wrote with the same locale; nothing when the text does not fit.
std::optional<QDateTime> ParseLogDateAndTime(const QString& text, const QLocale& locale);
// The locale's time of day with seconds and without a time zone, e.g. "3:04:15 PM".
QString LogTimeOfDay(const QTime& at, const QLocale& locale);
// The shortest text of the single-precision value with up to 7 significant digits ("298.25",
// "298"), with the locale's decimal point.
QString LogTemperatureText(float kelvin, const QLocale& locale);

// Lines 1 to 6: program and version, start date and time, ROM ID, column headings.
std::string LogHeaderText(const QDateTime& startedAt, const std::string& romIdText,
                          const std::string& logRegisterList, const QLocale& locale);

// One sample line with its CR LF. The readings named in `logRegisterList` follow the three leading
// fields in the fixed order; no tab follows the last field.
std::string LogSampleLine(std::int32_t sampleNumber, const QDateTime& at, std::int64_t elapsedSeconds,
                          const std::string& logRegisterList, const MonitorState& state,
                          const QLocale& locale);

// The interval of tmrLogging for a LogRate text, or nothing when the text is not a number of
// seconds from 1 to 65. Below a second the whole-second time stamps could not tell samples apart;
// above 65 s the interval leaves the range the logging timer has always been limited to.
std::optional<int> LogIntervalMilliseconds(const std::string& logRate);
inline constexpr int MinLogIntervalMilliseconds = 1000;
inline constexpr int MaxLogIntervalMilliseconds = 65000;

} // namespace quorvel
