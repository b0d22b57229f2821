#include "logging/LogFormat.h"

#include "VersionInfo.h"
#include "logging/LogNames.h"

#include <cmath>

namespace quorvel {
namespace {

constexpr char Tab = '\t';
constexpr const char* LineEnd = "\r\n";
constexpr const char* ProductTail = "Veridane Quorvel Battery Monitor";

// Widens a two-digit year to four in a date format: the log is read back years later, and a
// spreadsheet guesses the century of "24" differently from one program to the next.
QString WithFourDigitYear(const QString& format) {
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'') {
            quoted = !quoted;
            result += c;
            ++i;
            continue;
        }
        if (!quoted && c == u'y') {
            qsizetype run = 0;
            while (i + run < format.size() && format[i + run] == u'y')
                ++run;
            result += QString(run == 2 ? 4 : run, u'y');
            i += run;
            continue;
        }
        result += c;
        ++i;
    }
    return result;
}

// The locale's long time format names the time zone ("h:mm:ss AP t"); the log shows the time
// of day only, so the zone is dropped together with brackets around it.
QString WithoutTimeZone(const QString& format) {
    QString result;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        result += c;
    }
    result.replace(QStringLiteral("()"), QString());
    result.replace(QStringLiteral("( )"), QString());
    while (result.contains(QStringLiteral("  ")))
        result.replace(QStringLiteral("  "), QStringLiteral(" "));
    return result.trimmed();
}

// Newer locale data puts a narrow no-break space before AM/PM; spreadsheets read a time only with
// an ordinary blank there.
QString WithPlainBlanks(QString text) {
    text.replace(QChar(0x202F), u' ');
    text.replace(QChar(0x00A0), u' ');
    return text;
}

void AppendField(std::string& line, const QString& text, int width) {
    line += PadField(text, width).toLocal8Bit().toStdString();
}

} // namespace

QString PadField(const QString& text, int width) {
    if (text.size() >= width)
        return text.left(width);
    return text + QString(width - text.size(), u' ');
}

QString LogTimeOfDay(const QTime& at, const QLocale& locale) {
    return WithPlainBlanks(locale.toString(at, WithoutTimeZone(locale.timeFormat(QLocale::LongFormat))));
}

QString LogDateAndTime(const QDateTime& at, const QLocale& locale) {
    const QString date =
        locale.toString(at.date(), WithFourDigitYear(locale.dateFormat(QLocale::ShortFormat)));
    return WithPlainBlanks(date) + u' ' + LogTimeOfDay(at.time(), locale);
}

std::optional<QDateTime> ParseLogDateAndTime(const QString& text, const QLocale& locale) {
    const QString format = WithPlainBlanks(WithFourDigitYear(locale.dateFormat(QLocale::ShortFormat))) +
                           u' ' + WithPlainBlanks(WithoutTimeZone(locale.timeFormat(QLocale::LongFormat)));
    const QDateTime at = locale.toDateTime(WithPlainBlanks(text).trimmed(), format);
    if (!at.isValid())
        return std::nullopt;
    return at;
}

QString LogTemperatureText(float kelvin, const QLocale& locale) {
    QString text = QString::number(static_cast<double>(kelvin), 'g', 7);
    text.replace(u'.', locale.decimalPoint());
    return text;
}

std::string LogHeaderText(const QDateTime& startedAt, const std::string& romIdText,
                          const std::string& logRegisterList, const QLocale& locale) {
    std::string text;
    text += std::string(version::ProductName) + " Version: " + std::to_string(version::Major) + "." +
            std::to_string(version::Minor) + "." + std::to_string(version::Revision) + Tab + ProductTail +
            LineEnd;
    text += LogDateAndTime(startedAt, locale).toLocal8Bit().toStdString() + Tab + LineEnd;
    text += "ROM ID: " + romIdText + LineEnd;
    text += LineEnd;
    AppendField(text, QStringLiteral("Sample"), 8);
    text += Tab;
    AppendField(text, QStringLiteral("Stamp"), 11);
    text += Tab;
    AppendField(text, QStringLiteral("Elapsed(s)"), 11);
    text += Tab;
    text += logRegisterList + LineEnd;
    text += LineEnd;
    return text;
}

std::string LogSampleLine(std::int32_t sampleNumber, const QDateTime& at, std::int64_t elapsedSeconds,
                          const std::string& logRegisterList, const MonitorState& state,
                          const QLocale& locale) {
    std::string line;
    AppendField(line, QString::number(sampleNumber), 8);
    line += Tab;
    AppendField(line, LogTimeOfDay(at.time(), locale), 11);
    line += Tab;
    AppendField(line, QString::number(elapsedSeconds), 11);

    const QString values[] = {
        QString::number(state.Dcr),
        QString::number(state.Ccr),
        QString::number(state.Scr),
        QString::number(state.Dtc),
        QString::number(state.Ctc),
        QString::number(state.ModeWoe),
        QString::number(state.ClrReg),
        LogTemperatureText(state.TemperatureK, locale),
        QString::fromLocal8Bit(state.BatRegsText),
    };
    static_assert(std::size(values) == LogNames.size() && LogNames.size() == ReadingCount);
    for (std::size_t i = 0; i < LogNames.size(); ++i) {
        if (!LogListSelects(logRegisterList, LogNames[i]))
            continue;
        line += Tab;
        // A reading with no good read behind it is left blank: the value it still holds was
        // never read, or is from before its reads began to fail.
        const bool notRead = state.NotRead(static_cast<Reading>(i));
        AppendField(line, notRead ? QString() : values[i], 8);
    }
    return line + LineEnd;
}

std::optional<int> LogIntervalMilliseconds(const std::string& logRate) {
    bool ok = false;
    const double seconds = QString::fromLocal8Bit(logRate).trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    const double milliseconds = std::round(seconds * 1000.0);
    // Written so that NaN fails as well.
    if (!(milliseconds >= MinLogIntervalMilliseconds && milliseconds <= MaxLogIntervalMilliseconds))
        return std::nullopt;
    return static_cast<int>(milliseconds);
}

} // namespace quorvel
