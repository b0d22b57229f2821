/*
 * Tests the quorvel-log command line. ParseLoggerArguments returns a LoggerParse whose error is
 * empty on success and otherwise a single line. ParseDuration turns a number with an optional s,
 * m, h or d unit into seconds under one limit. RunDuration is checked for how it splits long runs
 * into timer steps. The last test requires that the usage text and the manual page name every
 * option.
 */
#include "LoggerArguments.h"

#include "RunDuration.h"
#include "logging/LogNames.h"
#include "support/ManualPage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

struct ArgumentCase {
    const char* label;
    std::vector<std::string> arguments;
    std::string error; // a part of the one-line error; empty when the arguments are good
};

TEST(LoggerArguments, GoodArgumentsAreTakenAndBadOnesGetAOneLineError) {
    // These cases show that the interval runs from 1 to 65 whole seconds. The duration must be at
    // least one interval whatever order the options come in, with a limit of 2147483647 seconds in
    // any unit.
    const std::vector<ArgumentCase> cases{
        {"the least", {"--port", "/dev/ttyUSB0", "--log", "a.LOG"}, ""},
        {"everything",
         {"--port", "p", "--interval", "65", "--select", "dcr,CCR", "--log", "a.LOG", "--csv", "a.csv",
          "--duration", "72h"},
         ""},
        {"help alone", {"--help"}, ""},
        {"version alone", {"--version"}, ""},
        {"no port", {"--log", "a.LOG"}, "--port DEVICE is required"},
        {"no log", {"--port", "p"}, "--log FILE.LOG is required"},
        {"value missing", {"--port", "p", "--log"}, "--log needs a value"},
        {"empty value", {"--port", "", "--log", "a.LOG"}, "--port needs a value"},
        {"unknown option", {"--port", "p", "--log", "a", "--fast"}, "unknown option \"--fast\""},
        {"interval zero", {"--port", "p", "--log", "a", "--interval", "0"}, "--interval: \"0\""},
        {"interval too long", {"--port", "p", "--log", "a", "--interval", "66"}, "--interval: \"66\""},
        {"interval not whole", {"--port", "p", "--log", "a", "--interval", "1.5"}, "--interval: \"1.5\""},
        {"unknown reading",
         {"--port", "p", "--log", "a", "--select", "DCR,VOLTS"},
         "unknown reading \"VOLTS\""},
        {"empty reading", {"--port", "p", "--log", "a", "--select", "DCR,"}, "unknown reading \"\""},
        {"bad duration", {"--port", "p", "--log", "a", "--duration", "3w"}, "--duration: \"3w\""},
        {"zero duration", {"--port", "p", "--log", "a", "--duration", "0h"}, "--duration: \"0h\""},
        {"csv onto the log", {"--port", "p", "--log", "a", "--csv", "a"}, "--csv must name a file"},
        {"duration of one interval", {"--port", "p", "--log", "a", "--interval", "5", "--duration", "5"}, ""},
        {"duration shorter than the default interval",
         {"--port", "p", "--log", "a", "--duration", "1s"},
         "--duration: \"1s\" is shorter than one interval of 10 seconds"},
        {"interval given after a shorter duration",
         {"--port", "p", "--log", "a", "--duration", "4", "--interval", "5"},
         "shorter than one interval of 5 seconds"},
        {"the longest duration", {"--port", "p", "--log", "a", "--duration", "2147483647s"}, ""},
        {"a second longer", {"--port", "p", "--log", "a", "--duration", "2147483648s"}, "is longer than"},
        {"the same limit in days",
         {"--port", "p", "--log", "a", "--duration", "24856d"},
         "2147483647 seconds"},
        {"days beyond any limit",
         {"--port", "p", "--log", "a", "--duration", "100000000d"},
         "is longer than"},
        {"digits beyond any number",
         {"--port", "p", "--log", "a", "--duration", "99999999999999999999999h"},
         "is longer than"},
    };
    for (const ArgumentCase& c : cases) {
        SCOPED_TRACE(c.label);
        const LoggerParse parse = ParseLoggerArguments(c.arguments);
        if (c.error.empty()) {
            EXPECT_EQ(parse.error, "");
        } else {
            // Only a fragment of the message is matched, so the wording around it can change.
            EXPECT_NE(parse.error.find(c.error), std::string::npos) << parse.error;
            // The error has to stay on one line.
            EXPECT_EQ(parse.error.find('\n'), std::string::npos);
        }
    }
}

TEST(LoggerArguments, OptionsReachTheLogAsTheLoggingOptionsDialogWouldSetThem) {
    // The readings are selected in reverse order of LogNames.
    const LoggerParse parse = ParseLoggerArguments({"--port", "/dev/ttyUSB1", "--interval", "1", "--select",
                                                    std::string(LogNames[5]) + "," + std::string(LogNames[1]),
                                                    "--log", "x.LOG", "--csv", "y.csv", "--duration", "90m"});
    ASSERT_EQ(parse.error, "");
    EXPECT_EQ(parse.options.port, "/dev/ttyUSB1");
    EXPECT_EQ(parse.options.intervalSeconds, 1);
    // In the data log's own order, whatever order the command line gave.
    EXPECT_EQ(parse.options.logRegisterList, LogListEntry(LogNames[1]) + LogListEntry(LogNames[5]));
    EXPECT_EQ(parse.options.csvPath, "y.csv");
    EXPECT_EQ(parse.options.durationSeconds, 90 * 60);

    // Defaults: every reading, a 10 s interval, no CSV and no duration.
    const LoggerParse defaults = ParseLoggerArguments({"--port", "p", "--log", "x.LOG"});
    std::string all;
    for (std::string_view name : LogNames)
        all += LogListEntry(name);
    EXPECT_EQ(defaults.options.logRegisterList, all);
    EXPECT_EQ(defaults.options.intervalSeconds, 10);
    EXPECT_EQ(defaults.options.csvPath, "");
    // An unset duration means the run has no end of its own.
    EXPECT_FALSE(defaults.options.durationSeconds);
}

TEST(LoggerArguments, DurationsInEachUnit) {
    // Worked limits: 24855d is 2147472000 s and fits, while 24856d is 2147558400 s and does not.
    // 35791394m is 2147483640 s and fits, while 35791395m is 2147483700 s and does not.
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases{
        {"45", 45},
        {"45s", 45},
        {"30m", 1800},
        {"72h", 259200},
        {"7d", 604800},
        {"", std::nullopt},
        {"h", std::nullopt},
        {"-5m", std::nullopt},
        {"5 m", std::nullopt},
        // One limit in seconds whatever the unit.
        {"2147483647", 2147483647},
        {"24855d", 24855LL * 86400},
        {"2147483648", std::nullopt},
        {"24856d", std::nullopt},
        {"35791394m", 35791394LL * 60},
        {"35791395m", std::nullopt},
    };
    for (const auto& [text, seconds] : cases)
        EXPECT_EQ(ParseDuration(text), seconds) << text;
}

// A month-long test must not end after hours, nor run on for ever: a timer's milliseconds hold only
// about 24.8 days.
TEST(LoggerArguments, DurationsLongerThanOneTimerHoldsWaitADayAtATimeAndShortOnesEnd) {
    using namespace std::chrono_literals;
    // From 25 days upward the length exceeds what one timer holds, so RunDuration arms a 24 h
    // step.
    for (const std::chrono::hours duration : {25h * 24, 30h * 24, 50h * 24, 400h * 24}) {
        const RunDuration run(duration, [] {});
        EXPECT_EQ(run.ArmedStep(), 24h) << duration.count() << " h";
    }
    bool ended = false;
    // 40 ms fits in a single step, so the armed step lies in the range (0, 40] ms and the callback
    // ends the run.
    const RunDuration run(40ms, [&ended] { ended = true; });
    EXPECT_GT(run.ArmedStep(), 0ms);
    EXPECT_LE(run.ArmedStep(), 40ms);
    QElapsedTimer waited;
    waited.start();
    // Each pass waits at most 50 ms for events, and the loop gives up after 5 s so that a missing
    // callback fails the test instead of hanging it.
    while (!ended && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(ended);
}

TEST(LoggerArguments, HelpAndManualPageNameEveryOptionAndExitStatus) {
    const std::string usage = LoggerUsage();
    const std::string manual = test::ManualPageText("quorvel-log");
    ASSERT_FALSE(manual.empty());
    for (const char* option : {"--port", "--interval", "--select", "--log", "--csv", "--duration", "--help",
                               "--version", "SIGTERM"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
        EXPECT_NE(manual.find(option), std::string::npos) << option << " is missing from the manual page";
    }
    // The blanks around each digit keep it from matching inside a larger number.
    for (const char* status : {" 2 ", " 3 ", " 4 "})
        EXPECT_NE(usage.find(status), std::string::npos) << status;
    // The usage text also has to list every reading name that --select accepts.
    for (std::string_view name : LogNames)
        EXPECT_NE(usage.find(name), std::string::npos) << name;
}

} // namespace
} // namespace quorvel
