/*
 * Exercises the data log that the menu command starts and closes. Starting asks for a file through
 * scripted dialogs and writes a header. After that, each tick of the logging timer appends one
 * tab-separated sample line, built from the program values and the monitor state, and the file is
 * read back from disk after every step. The fixture provides a settable wall clock, a runtime that
 * runs timer events, and the helpers StartLog, TickAt, Path, Header and ReadFile. The tests check
 * the window and menu captions, both timers, the sample count and each message for overwrite,
 * interval, open, write and close failures.
 */
#include "DataLogFixture.h"
#include "logging/LogOptionsDialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::test {
namespace {

using DataLogTest = DataLogFixture;

// The timer interval is in milliseconds, so 10000 puts samples 10 s apart. A start at 15:04:05
// therefore gives stamps of 3:04:15 and 3:04:25, with elapsed values of 10 and 20.
TEST_F(DataLogTest, StartWritesTheHeaderAndOneSampleLinePerIntervalFromTheFirstIntervalOn) {
    StartLog("day.LOG", At(15, 4, 5));

    // Exactly one file dialog is requested. Its filter is a single string of alternating
    // description and pattern parts separated by "|".
    ASSERT_EQ(dialogs.FileRequests().size(), 1u);
    const FileDialogRequest& request = dialogs.FileRequests()[0];
    EXPECT_EQ(request.kind, FileDialogRequest::Kind::Open);
    EXPECT_EQ(request.title, "Name Datalog File");
    EXPECT_EQ(request.filter, "Datalog Files (*.LOG)|*.LOG|All Files (*.*)|*.*");
    EXPECT_EQ(request.initialName, "*.LOG");
    EXPECT_EQ(request.defaultExtension, "*.LOG");
    EXPECT_TRUE(request.pathMustExist);

    EXPECT_TRUE(log.Logging());
    EXPECT_EQ(windowCaption, "Quorvel Monitor [LOGGING]");
    EXPECT_EQ(menuCaption, "&Close Data Log");
    EXPECT_TRUE(log.TmrLogging().Enabled());
    EXPECT_EQ(log.TmrLogging().Interval(), 10000);
    const std::string header = Header("12/11/2024 3:04:05 PM", AllNine);
    EXPECT_EQ(ReadFile(Path("day.LOG")), header);

    // Nothing before the first interval has passed.
    const double started = runtime.NowSeconds();
    // Timer events run up to just short of 10 s after the start. The file must still hold only the
    // header, so the first sample waits for a full interval.
    runtime.ProcessUntil(started + 9.999);
    EXPECT_EQ(ReadFile(Path("day.LOG")), header);

    // The clock is set before the 10 s mark is reached, so the first line is stamped 3:04:15.
    // TickAt then drives the second tick at 3:04:25.
    wallClock = At(15, 4, 15);
    runtime.ProcessUntil(started + 10.0);
    TickAt(At(15, 4, 25));
    // Each line is on the disk as soon as it is written, while the log is still open.
    EXPECT_EQ(ReadFile(Path("day.LOG")), header + "1       \t3:04:15 PM \t10         \t" + AllNineValues +
                                             "\r\n" + "2       \t3:04:25 PM \t20         \t" + AllNineValues +
                                             "\r\n");
    // The count matches the number of sample lines now in the file.
    EXPECT_EQ(log.LogSampleCount(), 2);
    EXPECT_TRUE(dialogs.Messages().empty());
}

// A 9 s interval. Eleven ticks bring the clock to 15:04:04. The twelfth arrives at 15:04:15, which
// is 110 s after the start rather than 12 × 9 = 108, and the expected elapsed value is 110.
TEST_F(DataLogTest, TwelfthSampleOfALogStartedAtTwoMinutesPastThree) {
    values.LogRate = "9";
    StartLog("day.LOG", At(15, 2, 25));
    for (int i = 1; i <= 11; ++i)
        TickAt(At(15, 2, 25).addSecs(9 * i));
    // The tick came a second late (the user interface was busy); elapsed follows the clock.
    TickAt(At(15, 4, 15));

    const std::string text = ReadFile(Path("day.LOG"));
    // The search for "\r\n" starts three characters before the end, so it skips the final line
    // break. Adding 2 steps past the break it finds, which leaves only the last sample line.
    const std::string last = text.substr(text.rfind("\r\n", text.size() - 3) + 2);
    // Widths: 8 for the sample number and for each reading, 11 for the stamp and 11 for elapsed.
    // Fields are separated by tabs, and the last field is followed directly by "\r\n".
    EXPECT_EQ(
        last,
        "12      \t3:04:15 PM \t110        \t1234    \t567     \t89      \t4096    \t8192    \t142     \t"
        "0       \t298.25  \t9D 40   \r\n");
}

// One register selection to test. list is the LogRegisterList text, with each name padded to 8 and
// followed by a tab.
struct SelectionCase {
    const char* name;
    std::string list;
    std::string sampleTail; // what follows the three leading fields
};

// Runs the same selection test once for each SelectionCase.
class DataLogSelectionTest : public DataLogFixture, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(DataLogSelectionTest, HeadingAndSamplesHoldTheSelectedReadingsInTheFixedOrder) {
    values.LogRegisterList = GetParam().list;
    // A whole-number temperature prints with no decimals, which is why the tails below read "298".
    state.TemperatureK = 298.0f;
    StartLog("sel.LOG", At(15, 4, 5));
    TickAt(At(15, 4, 15));
    TickAt(At(15, 4, 25));

    // The header is built from the list as given, while the expected sample tails keep the fixed
    // register order.
    EXPECT_EQ(ReadFile(Path("sel.LOG")), Header("12/11/2024 3:04:05 PM", GetParam().list) +
                                             "1       \t3:04:15 PM \t10         " + GetParam().sampleTail +
                                             "\r\n" + "2       \t3:04:25 PM \t20         " +
                                             GetParam().sampleTail + "\r\n");
    EXPECT_TRUE(log.Logging());
    EXPECT_TRUE(dialogs.Messages().empty());
}

// Each instance is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(
    Selections, DataLogSelectionTest,
    ::testing::Values(
        SelectionCase{
            "AllNine", AllNine,
            "\t1234    \t567     \t89      \t4096    \t8192    \t142     \t0       \t298     \t9D 40   "},
        SelectionCase{"AFew", "CCR     \tMODE/WOE\tTEMP    \t", "\t567     \t142     \t298     "},
        // The fields still follow the fixed order when a hand-edited list does not.
        SelectionCase{"OutOfOrder", "BAT     \tDCR     \t", "\t1234    \t9D 40   "},
        // Nothing selected: the three leading fields only, and the log goes on.
        SelectionCase{"None", "", ""}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The selection is read at every tick, but the interval is fixed when the log starts. After the
// change, the timer stays at 10000 ms, and sample 2 holds only DCR then BAT.
TEST_F(DataLogTest, ChangedSelectionAppliesFromTheNextSampleButTheIntervalStays) {
    StartLog("day.LOG", At(15, 4, 5));
    TickAt(At(15, 4, 15));
    values.LogRegisterList = "DCR     \tBAT     \t";
    values.LogRate = "30";
    TickAt(At(15, 4, 25));

    EXPECT_EQ(log.TmrLogging().Interval(), 10000);
    EXPECT_EQ(ReadFile(Path("day.LOG")), Header("12/11/2024 3:04:05 PM", AllNine) +
                                             "1       \t3:04:15 PM \t10         \t" + AllNineValues + "\r\n" +
                                             "2       \t3:04:25 PM \t20         \t1234    \t9D 40   \r\n");
}

// Each sample takes whatever the monitor state holds at its tick. Sample 2 repeats 1234 because
// nothing new was read. Sample 3 shows the new 1240 and 298.5.
TEST_F(DataLogTest, SamplesRepeatTheLastReadingsAndFollowNewOnes) {
    StartLog("day.LOG", At(15, 4, 5));
    TickAt(At(15, 4, 15));
    TickAt(At(15, 4, 25));
    state.Dcr = 1240;
    state.TemperatureK = 298.5f;
    TickAt(At(15, 4, 35));
    const std::string text = ReadFile(Path("day.LOG"));
    EXPECT_NE(text.find("2       \t3:04:25 PM \t20         \t1234    \t567 "), std::string::npos);
    EXPECT_NE(
        text.find(
            "3       \t3:04:35 PM \t30         \t1240    \t567     \t89      \t4096    \t8192    \t142     \t"
            "0       \t298.5   \t9D 40   \r\n"),
        std::string::npos);
}

// Closing restores both captions, stops the timer and resets the count. The 60 s advance proves
// nothing more reaches first.LOG. The next log has its own header time and counts again from
// sample 1 and elapsed 10.
TEST_F(DataLogTest, ClosingEndsTheLogAndANewLogStartsAgainAtSampleOne) {
    StartLog("first.LOG", At(15, 4, 5));
    TickAt(At(15, 4, 15));
    TickAt(At(15, 4, 25));
    log.MnuLogClick();

    EXPECT_FALSE(log.Logging());
    EXPECT_EQ(windowCaption, "Quorvel Monitor");
    EXPECT_EQ(menuCaption, "Start Data &Log");
    EXPECT_FALSE(log.TmrLogging().Enabled());
    EXPECT_EQ(log.LogSampleCount(), 0);
    const std::string first = ReadFile(Path("first.LOG"));
    runtime.Advance(60);
    EXPECT_EQ(ReadFile(Path("first.LOG")), first);

    StartLog("second.LOG", At(16, 0, 0));
    TickAt(At(16, 0, 10));
    EXPECT_EQ(ReadFile(Path("second.LOG")), Header("12/11/2024 4:00:00 PM", AllNine) +
                                                "1       \t4:00:10 PM \t10         \t" + AllNineValues +
                                                "\r\n");
    EXPECT_EQ(ReadFile(Path("first.LOG")), first);
    // One file dialog per start. Closing asks for no file.
    EXPECT_EQ(dialogs.FileRequests().size(), 2u);
    EXPECT_TRUE(dialogs.Messages().empty());
}

// The command runs once with Scan ticked and once without; no file is queued, so the dialog ends
// unconfirmed. Each time the polling timer was found disabled, and it must come back exactly when
// Scan is checked. Closing a log behaves the same way.
TEST_F(DataLogTest, MenuCommandRestartsThePollingTimerOnlyWhenScanIsTicked) {
    for (const bool scan : {true, false}) {
        polling.SetScanChecked(scan);
        polling.PollingTimer().SetEnabled(false); // opening the File menu paused it
        log.MnuLogClick();                        // the file dialog is cancelled
        EXPECT_EQ(polling.PollingTimer().Enabled(), scan);
    }
    StartLog("day.LOG", At(15, 4, 5));
    polling.SetScanChecked(true);
    polling.PollingTimer().SetEnabled(false);
    log.MnuLogClick(); // close
    EXPECT_TRUE(polling.PollingTimer().Enabled());
}

// The first existing name is answered No, and the second Yes. Only the second file is replaced,
// and it then holds nothing but the header.
TEST_F(DataLogTest, OverwriteQuestionLoopsOnNoAndReplacesTheFileOnYes) {
    WriteFile(Path("old.LOG"), "old samples\r\n");
    WriteFile(Path("other.LOG"), "other samples\r\n");
    dialogs.QueueFile(Path("old.LOG"));
    dialogs.QueueAnswer(MessageResult::No);
    dialogs.QueueFile(Path("other.LOG"));
    dialogs.QueueAnswer(MessageResult::Yes);
    log.MnuLogClick();

    // One question is asked for each existing file that was chosen.
    ASSERT_EQ(dialogs.Messages().size(), 2u);
    for (const auto& message : dialogs.Messages()) {
        EXPECT_EQ(message.text, "File Exists, Overwrite?");
        EXPECT_EQ(message.title, "Overwrite File");
        EXPECT_EQ(message.buttons, MessageButtons::YesNoCancel);
        EXPECT_EQ(message.icon, MessageIcon::Exclamation);
    }
    ASSERT_EQ(dialogs.FileRequests().size(), 2u);
    // The dialog opens again on the name just turned down.
    EXPECT_EQ(dialogs.FileRequests()[1].initialName, Path("old.LOG"));
    EXPECT_EQ(dialogs.FileRequests()[1].title, "Name Datalog File");
    EXPECT_TRUE(log.Logging());
    EXPECT_EQ(ReadFile(Path("old.LOG")), "old samples\r\n");
    EXPECT_EQ(ReadFile(Path("other.LOG")), Header("12/11/2024 3:04:05 PM", AllNine));
}

// Each case ends without a log. A nullopt file stands for the dialog being dismissed. The number
// of file requests must equal the number of queued entries, so every queued entry is used up.
TEST_F(DataLogTest, CancellingTheDialogOrTheQuestionLeavesNoLogAndNoMessage) {
    WriteFile(Path("old.LOG"), "old samples\r\n");
    struct Case {
        const char* name;
        std::vector<std::optional<std::string>> files;
        std::vector<MessageResult> answers;
        std::size_t questions;
    };
    const Case cases[] = {
        {"dialog cancelled", {std::nullopt}, {}, 0},
        {"question cancelled", {Path("old.LOG")}, {MessageResult::Cancel}, 1},
        {"No, then dialog cancelled", {Path("old.LOG"), std::nullopt}, {MessageResult::No}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing between cases makes the message and request counts apply to each case alone.
        dialogs.Clear();
        for (const auto& file : c.files)
            dialogs.QueueFile(file);
        for (const auto answer : c.answers)
            dialogs.QueueAnswer(answer);
        log.MnuLogClick();
        EXPECT_FALSE(log.Logging());
        EXPECT_EQ(dialogs.Messages().size(), c.questions);
        EXPECT_EQ(dialogs.FileRequests().size(), c.files.size());
        EXPECT_EQ(windowCaption, "Quorvel Monitor");
        EXPECT_EQ(menuCaption, "Start Data &Log");
        EXPECT_FALSE(log.TmrLogging().Enabled());
        EXPECT_EQ(ReadFile(Path("old.LOG")), "old samples\r\n");
    }
}

TEST_F(DataLogTest, WriteFailureMidLogReportsAndClosesKeepingTheSamplesWritten) {
    // The injected writer is used for the file of the next log that is started.
    auto writer = std::make_unique<FailingWriter>();
    writer->failWriteNumber = 3; // the header, sample 1, then sample 2 fails
    nextWriter = std::move(writer);
    polling.SetScanChecked(true);
    StartLog("day.LOG", At(15, 4, 5));
    TickAt(At(15, 4, 15));

    // The message box handles events while it is open; no tick may write meanwhile.
    int ticksDuringMessage = -1;
    // This runs while the error box is open. It disables the polling timer, advances 35 s (long
    // enough for three 10 s ticks) and counts how many samples are added meanwhile, which must be
    // zero.
    dialogs.SetOnMessage([&](const ScriptedDialogs::Message&) {
        polling.PollingTimer().SetEnabled(false);
        const std::int32_t before = log.LogSampleCount();
        runtime.Advance(35);
        ticksDuringMessage = log.LogSampleCount() - before;
    });
    TickAt(At(15, 4, 25));

    ASSERT_EQ(dialogs.Messages().size(), 1u);
    // The text joins a fixed prefix with the writer's error description.
    EXPECT_EQ(dialogs.Messages()[0].text, "Error Logging Data: No space left on device");
    EXPECT_EQ(dialogs.Messages()[0].title, "Quorvel System Error");
    EXPECT_EQ(dialogs.Messages()[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(dialogs.Messages()[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(ticksDuringMessage, 0);

    // Closed as the menu command closes a log, polling timer included.
    EXPECT_FALSE(log.Logging());
    EXPECT_EQ(windowCaption, "Quorvel Monitor");
    EXPECT_EQ(menuCaption, "Start Data &Log");
    EXPECT_FALSE(log.TmrLogging().Enabled());
    // The polling timer that the callback disabled is enabled again, because Scan is checked.
    EXPECT_TRUE(polling.PollingTimer().Enabled());
    EXPECT_EQ(log.LogSampleCount(), 0);
    const std::string expected = Header("12/11/2024 3:04:05 PM", AllNine) +
                                 "1       \t3:04:15 PM \t10         \t" + AllNineValues + "\r\n";
    EXPECT_EQ(ReadFile(Path("day.LOG")), expected);
    // After closing, time passing brings no more lines and no more messages.
    runtime.Advance(60);
    EXPECT_EQ(ReadFile(Path("day.LOG")), expected);
    EXPECT_EQ(dialogs.Messages().size(), 1u);
}

// A file that is gone from its folder would take every later sample where nobody can read it.
TEST_F(DataLogTest, ASampleThatFindsItsFileGoneStopsTheLog) {
    // The file is taken away in two ways, and both must produce the ENOENT text.
    const std::vector<std::pair<const char*, std::function<void(const QString&)>>> removals{
        {"file deleted", [](const QString& folder) { QFile::remove(folder + "/day.LOG"); }},
        {"folder removed", [](const QString& folder) { QDir(folder).removeRecursively(); }},
    };
    for (const auto& [what, remove] : removals) {
        SCOPED_TRACE(what);
        dialogs.Clear();
        // The second case deletes the folder recursively, so the folder is created again at the
        // start of every case.
        const QString folder = dir.filePath(QStringLiteral("run"));
        ASSERT_TRUE(QDir().mkpath(folder));
        polling.SetScanChecked(true);
        // The name is taken relative to the test folder, so the file sits in run.
        StartLog("run/day.LOG", At(15, 4, 5));
        TickAt(At(15, 4, 15));
        ASSERT_EQ(log.LogSampleCount(), 1);
        remove(folder);
        TickAt(At(15, 4, 25));

        ASSERT_EQ(dialogs.Messages().size(), 1u);
        EXPECT_EQ(dialogs.Messages()[0].text, std::string("Error Logging Data: ") + std::strerror(ENOENT));
        EXPECT_EQ(dialogs.Messages()[0].title, "Quorvel System Error");
        EXPECT_FALSE(log.Logging());
        EXPECT_EQ(windowCaption, "Quorvel Monitor");
        EXPECT_EQ(menuCaption, "Start Data &Log");
        EXPECT_FALSE(log.TmrLogging().Enabled());
    }
}

// Closing fails with EIO. The message title differs from the title used for write failures, but
// the log still ends, and the 60 s advance adds no further message.
TEST_F(DataLogTest, FailedCloseIsReportedAndStillEndsTheLog) {
    auto writer = std::make_unique<FailingWriter>();
    writer->closeError = EIO;
    nextWriter = std::move(writer);
    StartLog("day.LOG", At(15, 4, 5));
    TickAt(At(15, 4, 15));
    log.MnuLogClick();

    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, "Error Closing Log File: Input/output error");
    EXPECT_EQ(dialogs.Messages()[0].title, "Quorvel Pro Error");
    EXPECT_EQ(dialogs.Messages()[0].icon, MessageIcon::Exclamation);
    // Every line was already on the disk; a log left "open" on a released file would fail on
    // each following tick.
    EXPECT_FALSE(log.Logging());
    EXPECT_EQ(menuCaption, "Start Data &Log");
    runtime.Advance(60);
    EXPECT_EQ(dialogs.Messages().size(), 1u);
}

// Nothing waits in a buffer of the program: a crash right after a sample keeps it.
TEST_F(DataLogTest, ACrashKeepsEverySampleTakenBeforeIt) {
    // The "fast" style forks the test process without re-executing it. The child starts a log,
    // takes two samples and kills itself with SIGKILL, which runs no destructors or exit handlers.
    // Finding both lines from the parent shows that each line reached the file as soon as it was
    // written.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            StartLog("day.LOG", At(15, 4, 5));
            TickAt(At(15, 4, 15));
            TickAt(At(15, 4, 25));
            std::raise(SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    // The parent reads the file that the child left in the fixture's folder, which was created
    // before the fork.
    EXPECT_EQ(ReadFile(Path("day.LOG")), Header("12/11/2024 3:04:05 PM", AllNine) +
                                             "1       \t3:04:15 PM \t10         \t" + AllNineValues + "\r\n" +
                                             "2       \t3:04:25 PM \t20         \t" + AllNineValues + "\r\n");
}

// Ending the program closes the log silently and leaves every sample already written in place.
TEST_F(DataLogTest, EndOfProgramClosesTheLogWithEverySampleWritten) {
    StartLog("day.LOG", At(15, 4, 5));
    TickAt(At(15, 4, 15));
    TickAt(At(15, 4, 25));
    const std::string written = ReadFile(Path("day.LOG"));
    log.EndOfProgram();

    EXPECT_FALSE(log.Logging());
    EXPECT_FALSE(log.TmrLogging().Enabled());
    runtime.Advance(60);
    EXPECT_EQ(ReadFile(Path("day.LOG")), written);
    EXPECT_NE(written.find("2       \t3:04:25 PM \t20         \t"), std::string::npos);
    EXPECT_TRUE(dialogs.Messages().empty());
}

// path builds the path under the test's temporary folder and may create things there first. errors
// lists every errno that counts as correct for the case.
struct BadPathCase {
    const char* name;
    std::function<std::string(const QTemporaryDir&)> path;
    std::vector<int> errors; // any of these
};

class DataLogBadPathTest : public DataLogFixture, public ::testing::WithParamInterface<BadPathCase> {};

TEST_P(DataLogBadPathTest, ReportsTheOpeningErrorAndRunsNoLog) {
    // The path is built here, so anything it creates belongs to this test's folder.
    const std::string path = GetParam().path(dir);
    dialogs.QueueFile(path);
    dialogs.QueueAnswer(MessageResult::Yes); // for a device, which exists
    log.MnuLogClick();

    ASSERT_FALSE(dialogs.Messages().empty());
    // The last message is checked, because an overwrite question may come before the error.
    const auto& message = dialogs.Messages().back();
    bool known = false;
    // known becomes true when the text matches the message for any one of the listed errno values.
    for (const int error : GetParam().errors)
        known = known || message.text == std::string("Error Opening Log File: ") + std::strerror(error);
    EXPECT_TRUE(known) << message.text;
    EXPECT_EQ(message.title, "Quorvel Error");
    EXPECT_EQ(message.buttons, MessageButtons::Ok);
    EXPECT_EQ(message.icon, MessageIcon::Exclamation);
    EXPECT_FALSE(log.Logging());
    EXPECT_EQ(windowCaption, "Quorvel Monitor");
    EXPECT_EQ(menuCaption, "Start Data &Log");
    EXPECT_FALSE(log.TmrLogging().Enabled());
    runtime.Advance(60);
    EXPECT_EQ(log.LogSampleCount(), 0);
}

// For a non-root user, the folder is set to 0555 (read and search only), so a new file cannot be
// created inside it.
std::string ReadOnlyFolderFile(const QTemporaryDir& dir) {
    // Permissions do not stop root; sysfs refuses new files to everyone.
    if (::geteuid() == 0)
        return "/sys/quorvel-day.LOG";
    const QString folder = dir.filePath(QStringLiteral("locked"));
    QDir().mkpath(folder);
    ::chmod(folder.toLocal8Bit().constData(), 0555);
    return (folder + QStringLiteral("/day.LOG")).toStdString();
}

// One instance per case, named after the case.
INSTANTIATE_TEST_SUITE_P(
    Paths, DataLogBadPathTest,
    ::testing::Values(
        BadPathCase{"MissingFolder",
                    [](const QTemporaryDir& d) {
                        // The folder nowhere is never created, so the parent of the file is
                        // missing.
                        return d.filePath(QStringLiteral("nowhere/day.LOG")).toStdString();
                    },
                    {ENOENT}},
        BadPathCase{"FolderThatIsAFile",
                    [](const QTemporaryDir& d) {
                        // A plain file stands where a folder is expected, so opening plain/day.LOG
                        // fails with ENOTDIR.
                        WriteFile(d.filePath(QStringLiteral("plain")).toStdString(), "x");
                        return d.filePath(QStringLiteral("plain/day.LOG")).toStdString();
                    },
                    {ENOTDIR}},
        BadPathCase{"ReadOnlyFolder", ReadOnlyFolderFile, {EACCES, EROFS, EPERM}},
        BadPathCase{"Directory", [](const QTemporaryDir& d) { return d.path().toStdString(); }, {EISDIR}},
        BadPathCase{"Blank", [](const QTemporaryDir&) { return std::string("  "); }, {ENOENT}},
        // The device opens and then refuses the header.
        BadPathCase{"FullDevice", [](const QTemporaryDir&) { return std::string("/dev/full"); }, {ENOSPC}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A LogRate text and the timer interval expected from it.
struct IntervalCase {
    const char* logRate;
    int milliseconds; // 0: refused
};

// Accepted: whole or fractional seconds from 1 to 65, with surrounding blanks trimmed. " 7 " gives
// 7000 and "2.5" gives 2500. Refused: zero, negative, below 1, above 65, not a number, and
// anything with trailing text.
TEST_F(DataLogTest, StartsOnlyWithAnIntervalTheTimerCanKeep) {
    const IntervalCase cases[] = {{"0", 0},    {"", 0},       {"abc", 0},    {"-5", 0},     {"0.5", 0},
                                  {"65.6", 0}, {"66", 0},     {"nan", 0},    {"inf", 0},    {"10 ;x", 0},
                                  {"1", 1000}, {" 7 ", 7000}, {"2.5", 2500}, {"65", 65000}, {"60", 60000}};
    int logNumber = 0;
    for (const IntervalCase& c : cases) {
        SCOPED_TRACE(c.logRate);
        dialogs.Clear();
        values.LogRate = c.logRate;
        const std::string name = "i" + std::to_string(++logNumber) + ".LOG";
        // Only accepted cases queue a file, because refused cases must ask for none.
        if (c.milliseconds != 0)
            dialogs.QueueFile(Path(name));
        log.MnuLogClick();
        if (c.milliseconds == 0) {
            ASSERT_EQ(dialogs.Messages().size(), 1u);
            EXPECT_EQ(dialogs.Messages()[0].text,
                      std::string("Cannot Start Data Log: the logging interval \"") + c.logRate +
                          "\" is not a number of seconds from 1 to 65. Choose an interval "
                          "in Options > Logging Options.");
            EXPECT_EQ(dialogs.Messages()[0].title, "Quorvel Error");
            EXPECT_EQ(dialogs.Messages()[0].icon, MessageIcon::Exclamation);
            // Refused before a file is asked for or touched.
            EXPECT_TRUE(dialogs.FileRequests().empty());
            EXPECT_FALSE(log.Logging());
            EXPECT_FALSE(log.TmrLogging().Enabled());
        } else {
            EXPECT_TRUE(dialogs.Messages().empty());
            EXPECT_TRUE(log.Logging());
            EXPECT_EQ(log.TmrLogging().Interval(), c.milliseconds);
            // Closes the log, so the next case starts with no log running.
            log.MnuLogClick();
        }
    }
}

// With LogRate 7, OK in the options dialog stores an empty interval. The refusal then quotes ""
// and is checked as a prefix, since rfind at position 0 returns 0 only for a match at the start.
TEST_F(DataLogTest, ALogRefusedAfterOptionsStoredNoIntervalQuotesTheEmptySetting) {
    values.IniFileName = Path("QUORVEL.ini");
    values.LogRate = "7"; // not offered: the dialog opens with no interval selected
    LogOptionsDialog options(values);
    options.CmdOkClick();
    SettingsStore(values).SaveLogOptions(options.Choice());
    log.MnuLogClick();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text.rfind("Cannot Start Data Log: the logging interval \"\" is not", 0),
              0u)
        << dialogs.Messages()[0].text;
}

} // namespace
} // namespace quorvel::test
