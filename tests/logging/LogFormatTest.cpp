/*
 * Unit tests for the text helpers behind every log line. PadField fixes a field to a width,
 * LogTimeOfDay and LogDateAndTime render times for a locale, and LogTemperatureText prints a
 * temperature. LogSampleLine puts these together into one padded, tab-separated sample line, and
 * LogHeaderText builds the header.
 */
#include "logging/LogFormat.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

// A single time shared by the tests below.
const QTime ThreePm(15, 4, 15);

// Short text, including empty text, is padded with blanks on the right. Long text keeps its
// leading characters, so "abcd" at width 3 becomes "abc".
TEST(LogFormatTest, FieldsArePaddedWithBlanksOrCutToTheirWidth) {
    EXPECT_EQ(PadField(QString(), 3), QStringLiteral("   "));
    EXPECT_EQ(PadField(QStringLiteral("abc"), 3), QStringLiteral("abc"));
    EXPECT_EQ(PadField(QStringLiteral("abcd"), 3), QStringLiteral("abc"));
    EXPECT_EQ(PadField(QStringLiteral("12"), 8), QStringLiteral("12      "));
}

struct LocaleCase {
    const char* locale;
    QString timeOfDay;
    QString dateAndTime; // of 11 Dec 2024 15:04:05
};

// For each locale: the time keeps its seconds, the date has four digits for the year, and no zone
// text appears.
TEST(LogFormatTest, TimesHaveSecondsAndNoZoneAndDatesHaveFourDigitYears) {
    const LocaleCase cases[] = {
        {"en_US", QStringLiteral("3:04:15 PM"), QStringLiteral("12/11/2024 3:04:05 PM")},
        {"en_GB", QStringLiteral("15:04:15"), QStringLiteral("11/12/2024 15:04:05")},
        {"de_DE", QStringLiteral("15:04:15"), QStringLiteral("11.12.2024 15:04:05")},
        {"ja_JP", QString::fromUtf8("15時04分15秒"), QString::fromUtf8("2024/12/11 15時04分05秒")},
        // The zone stands first in this one.
        {"zh_CN", QStringLiteral("15:04:15"), QStringLiteral("2024/12/11 15:04:05")},
        {"C", QStringLiteral("15:04:15"), QStringLiteral("11 Dec 2024 15:04:05")},
    };
    for (const LocaleCase& c : cases) {
        SCOPED_TRACE(c.locale);
        const QLocale locale(QString::fromLatin1(c.locale));
        EXPECT_EQ(LogTimeOfDay(ThreePm, locale), c.timeOfDay);
        EXPECT_EQ(LogDateAndTime(QDateTime(QDate(2024, 12, 11), QTime(15, 4, 5)), locale), c.dateAndTime);
    }
    // The zone in brackets goes with its brackets; the locale's own digits stay.
    const QLocale persian(QLocale::Persian, QLocale::Iran);
    // The expected text comes from the locale's own H:mm:ss rendering, so its native digits are
    // compared rather than written out.
    EXPECT_EQ(LogTimeOfDay(ThreePm, persian), persian.toString(ThreePm, QStringLiteral("H:mm:ss")));
}

// The shortest text is wanted, so 298.0 gives "298" and the float 298.1 gives "298.1" rather than
// a longer expansion. The German locale uses a comma.
TEST(LogFormatTest, TemperatureIsTheShortestTextWithTheLocalesDecimalPoint) {
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(LogTemperatureText(298.25f, us), QStringLiteral("298.25"));
    EXPECT_EQ(LogTemperatureText(298.0f, us), QStringLiteral("298"));
    EXPECT_EQ(LogTemperatureText(298.1f, us), QStringLiteral("298.1"));
    EXPECT_EQ(LogTemperatureText(0.0f, us), QStringLiteral("0"));
    EXPECT_EQ(LogTemperatureText(511.75f, us), QStringLiteral("511.75"));
    EXPECT_EQ(LogTemperatureText(298.25f, QLocale(QLocale::German, QLocale::Germany)),
              QStringLiteral("298,25"));
}

// Cutting: the sample number 123456789 becomes 8 characters, elapsed becomes 11 characters, and
// each reading becomes 8. Only DCR and BAT are selected.
TEST(LogFormatTest, OverlongFieldsAreCutSoTheColumnsStayAligned) {
    MonitorState state{.Dcr = 123456789, .TemperatureK = 298.25f, .BatRegsText = "9D 40 EXTRA", .Unread = {}};
    const QDateTime at(QDate(2024, 12, 11), ThreePm);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(LogSampleLine(123456789, at, 123456789012, "DCR     \tBAT     \t", state, us),
              "12345678\t3:04:15 PM \t12345678901\t12345678\t9D 40 EX\r\n");

    // This locale's time of day is twelve characters long and loses its last one.
    const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
    ASSERT_EQ(LogTimeOfDay(ThreePm, korean), QString::fromUtf8("오후 3시 4분 15초"));
    // With an empty selection, only the three leading fields remain, and the stamp is cut to 11
    // characters.
    EXPECT_EQ(LogSampleLine(1, at, 0, "", state, korean),
              "1       \t" + std::string("오후 3시 4분 15") + "\t0          \r\n");
}

// Only CCR and BAT are marked as taken, so the selected DCR and TEMP become 8 blanks each.
TEST(LogFormatTest, ReadingsNotTakenSinceTheLinkWasLostAreBlankInTheirColumns) {
    MonitorState state{.Dcr = 300, .Ccr = 1000, .TemperatureK = 298.25f, .BatRegsText = "9D 40"};
    state.MarkAllNotRead();
    state.Taken(Reading::Ccr);
    state.Taken(Reading::Bat);
    const QDateTime at(QDate(2024, 12, 11), ThreePm);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(LogSampleLine(7, at, 60, "DCR     \tCCR     \tTEMP    \tBAT     \t", state, us),
              "7       \t3:04:15 PM \t60         \t        \t1000    \t        \t9D 40   \r\n");
}

// The header lines are: program line, start time followed by a tab, ROM ID, a blank line, the
// column headings made from the list with a trailing tab, and a blank line.
TEST(LogFormatTest, HeaderNamesProgramVersionStartRomIdAndColumns) {
    const std::string header =
        LogHeaderText(QDateTime(QDate(2024, 12, 11), QTime(15, 4, 5)), "01 23 45 67 89 AB CD EF ",
                      "DCR     \tTEMP    \t", QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(header, "Quorvel Monitor Version: 1.6.0\tVeridane Quorvel Battery Monitor\r\n"
                      "12/11/2024 3:04:05 PM\t\r\n"
                      "ROM ID: 01 23 45 67 89 AB CD EF \r\n"
                      "\r\n"
                      "Sample  \tStamp      \tElapsed(s) \tDCR     \tTEMP    \t\r\n"
                      "\r\n");
}

} // namespace
} // namespace quorvel::test
