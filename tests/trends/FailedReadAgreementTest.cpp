/*
 * Checks, for each register the data log records, that the register going unanswered on the polled
 * chip and the same register left blank in a data log mark the same set of unit readings as
 * missed. MissedWhilePolling drives the fixture's scripted board and collects misses through an
 * observer. MissedInDataLog writes a two-row log with the shared log formatters and parses it
 * back. Each parameter names a register, the chip addresses behind it and the expected cut lines,
 * and both paths are compared against that set.
 */
#include "logging/LogFormat.h"
#include "logging/LogNames.h"
#include "monitor/MonitorFixture.h"
#include "monitor/ReadingsObserver.h"
#include "trends/TrendFile.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace quorvel::test {
namespace {

// The readings the polling cycle reports missed.
class MissedReadings final : public ReadingsObserver {
public:
    void ReadingTaken(UnitReading, double) override {}
    void ReadingMissed(UnitReading reading) override { missed.insert(reading); }
    std::set<UnitReading> missed;
};

// One register of the data log, the chip addresses whose reads feed it, and the trend lines a
// failed read of it cuts.
struct LoggedRegister {
    Reading reading;
    std::vector<int> addresses;
    std::set<UnitReading> cut;
};

// Lets GoogleTest name a failing parameter by the register's log column name.
void PrintTo(const LoggedRegister& reg, std::ostream* out) {
    *out << LogNames[static_cast<std::size_t>(reg.reading)];
}

// A register that goes unanswered while polling and the same register's blank field in a data log
// cut the same trend lines, so a chart drawn live and one drawn from the log have the same gaps.
class FailedReadAgreementTest : public MonitorFixture, public ::testing::WithParamInterface<LoggedRegister> {
protected:
    // Registered before any cycle runs, so every miss reported in either cycle reaches the set.
    FailedReadAgreementTest() { monitor->AddReadingsObserver(observer); }

    std::set<UnitReading> MissedWhilePolling(const std::vector<int>& unanswered) {
        // The counter words match the data-log path's values (Ctc 4096 at 0x65, Ccr 1000 at 0x6B,
        // Dcr 300 at 0x6D), so both paths start from the same readings.
        memory[0x61] = 0x04;
        memory[0x64] = 0x20; // charging
        SetWord(0x65, 4096);
        SetWord(0x6B, 1000);
        SetWord(0x6D, 300);
        memory[0x72] = 0x9D;
        StartScan();
        // The first cycle runs fully answered, so every reading has a value before the failure.
        // Its misses are then cleared, so only the second cycle counts.
        RunCycles(1);
        observer.missed.clear();
        const auto board = ScriptedPort::Board(memory);
        // From here on, a frame whose third byte is one of the given addresses gets no reply at
        // all, and every other frame is answered from the same memory.
        port.SetResponder([board, unanswered](const ScriptedPort::Bytes& frame) {
            return std::find(unanswered.begin(), unanswered.end(), frame[2]) != unanswered.end()
                       ? std::vector<ScriptedPort::ReplyPiece>{}
                       : board(frame);
        });
        RunCycles(1);
        return observer.missed;
    }

    static std::set<UnitReading> MissedInDataLog(Reading failed) {
        const QLocale locale(QLocale::English, QLocale::UnitedStates);
        const QDateTime started(QDate(2024, 12, 11), QTime(15, 4, 5));
        std::string names;
        for (std::string_view name : LogNames)
            names += LogListEntry(name);
        MonitorState read;
        read.Dcr = 300;
        read.Ccr = 1000;
        read.Ctc = 4096;
        read.TemperatureK = 298.0f;
        read.BatRegsText = "9D 0";
        // Clearing every not-read flag makes the first row complete, so the only blank fields are
        // those `failed` leaves in the second row.
        read.Unread.reset();
        MonitorState unread = read;
        unread.Failed(failed);
        const std::string text = LogHeaderText(started, "", names, locale) +
                                 LogSampleLine(1, started.addSecs(10), 10, names, read, locale) +
                                 LogSampleLine(2, started.addSecs(20), 20, names, unread, locale);
        std::vector<CounterSample> samples;
        TrendFileSettings settings;
        settings.locale = locale;
        EXPECT_TRUE(ParseDataLog(text, settings, samples).Ok());
        EXPECT_EQ(samples.size(), 2u);
        // Returning early keeps the indexing below in range; the EXPECT above has already reported
        // the wrong count.
        if (samples.size() != 2)
            return {};
        EXPECT_TRUE(samples[0].missed.empty());
        return {samples[1].missed.begin(), samples[1].missed.end()};
    }

    MissedReadings observer;
};

TEST_P(FailedReadAgreementTest, AnUnansweredRegisterAndItsBlankLogFieldLeaveTheSameReadingsMissing) {
    EXPECT_EQ(MissedWhilePolling(GetParam().addresses), GetParam().cut);
    EXPECT_EQ(MissedInDataLog(GetParam().reading), GetParam().cut);
}

using U = UnitReading;

// An empty cut set (Scr, ModeWoe, Clr) means neither path may report any miss. A failed Dtc or Ctc
// cuts only the current.
INSTANTIATE_TEST_SUITE_P(
    EveryLoggedRegister, FailedReadAgreementTest,
    ::testing::Values(LoggedRegister{Reading::Dcr,
                                     {0x6D, 0x6E},
                                     {U::DischargeMilliampHours, U::CurrentMilliamps, U::RsocPercent}},
                      LoggedRegister{Reading::Ccr,
                                     {0x6B, 0x6C},
                                     {U::ChargeMilliampHours, U::CurrentMilliamps, U::RsocPercent}},
                      LoggedRegister{Reading::Scr, {0x69, 0x6A}, {}},
                      LoggedRegister{Reading::Dtc, {0x67, 0x68}, {U::CurrentMilliamps}},
                      LoggedRegister{Reading::Ctc, {0x65, 0x66}, {U::CurrentMilliamps}},
                      LoggedRegister{Reading::ModeWoe, {0x64}, {}}, LoggedRegister{Reading::Clr, {0x63}, {}},
                      LoggedRegister{Reading::Temperature, {0x60, 0x61}, {U::TemperatureCelsius}},
                      LoggedRegister{Reading::Bat, {0x71, 0x72}, {U::BatteryMillivolts}}));

} // namespace
} // namespace quorvel::test
