#include "link/ChipOwner.h"

#include "LinkFixture.h"
#include "link/Delay.h"

#include <string>
#include <vector>

namespace quorvel::test {
namespace {

// The owner with a polling tick that spends `tickSeconds` in its waits, on the virtual clock; every
// start and end of a tick or a command is written down with its time.
class ChipOwnerTest : public ::testing::Test {
protected:
    ChipOwnerTest() {
        owner.SetPollingTick([this] {
            Note("tick");
            Delay(runtime, tickSeconds);
            Note("/tick");
        });
    }
    void Note(const std::string& what) { events.push_back(what); }
    std::function<void()> Command(const std::string& name, double seconds) {
        return [this, name, seconds] {
            Note(name);
            timerDuringCommand = owner.PollingTimer().Enabled();
            Delay(runtime, static_cast<float>(seconds));
            Note("/" + name);
        };
    }

    VirtualRuntime runtime;
    ScriptedDialogs dialogs;
    ProgramValues values;
    FakeScan scan;
    ChipOwner owner{runtime, dialogs, values, scan};
    float tickSeconds = 0.15f;
    std::vector<std::string> events;
    bool timerDuringCommand = false;
};

TEST_F(ChipOwnerTest, ACommandDuringATickStartsWhenItEndsAndNoTickStartsInsideACommand) {
    owner.PollingTimer().SetEnabled(true);
    // The first tick runs from 0.2 s to 0.35 s; the command arrives in the middle of it.
    const double start = runtime.NowSeconds();
    double commandStarted = 0;
    runtime.ScheduleAt(start + 0.3, [&] {
        EXPECT_TRUE(owner.TickRunning());
        // The timer keeps running for this command, so only the owner keeps ticks out of it.
        EXPECT_TRUE(owner.RunCommand(
            [&] {
                commandStarted = runtime.NowSeconds();
                Command("command", 1.0)();
            },
            ChipOwner::Polling::Untouched));
        EXPECT_TRUE(owner.CommandActive());
        Note("clicked");
    });
    runtime.Advance(1.5);

    // Ticks fall due every 0.2 s during the command's second; none of them starts.
    const std::vector<std::string> expected{"tick",     "clicked", "/tick", "command",
                                            "/command", "tick",    "/tick"};
    EXPECT_EQ(events, expected);
    EXPECT_NEAR(commandStarted - start, 0.35, 1e-6);
    EXPECT_TRUE(timerDuringCommand);
    EXPECT_EQ(dialogs.Beeps(), 0);
}

TEST_F(ChipOwnerTest, ACommandThatArrivesWhileAnotherWaitsOrRunsIsRefusedWithABeep) {
    owner.PollingTimer().SetEnabled(true);
    const double start = runtime.NowSeconds();
    runtime.ScheduleAt(start + 0.3, [&] { owner.RunCommand(Command("first", 0.5)); });
    // Still waiting for the tick to end:
    runtime.ScheduleAt(start + 0.32, [&] { EXPECT_FALSE(owner.RunCommand(Command("waiting", 0.1))); });
    // Running:
    runtime.ScheduleAt(start + 0.6, [&] { EXPECT_FALSE(owner.RunCommand(Command("running", 0.1))); });
    runtime.Advance(1.0);
    EXPECT_EQ(events, (std::vector<std::string>{"tick", "/tick", "first", "/first"}));
    EXPECT_EQ(dialogs.Beeps(), 2);
    EXPECT_FALSE(owner.CommandActive());

    // Free again: the next command runs at once.
    EXPECT_TRUE(owner.RunCommand(Command("next", 0.0)));
    EXPECT_EQ(events.back(), "/next");
}

TEST_F(ChipOwnerTest, PollingAroundACommandAndAfterAMenu) {
    struct Case {
        const char* what;
        bool scan;
        bool timerBefore;
        ChipOwner::Polling polling;
        bool timerDuring, timerAfter;
    };
    const Case cases[] = {
        {"paused, Scan ticked", true, true, ChipOwner::Polling::Paused, false, true},
        {"paused, Scan ticked, timer stopped by a menu", true, false, ChipOwner::Polling::Paused, false,
         true},
        {"paused, Scan unticked", false, true, ChipOwner::Polling::Paused, false, false},
        {"untouched keeps the timer on", true, true, ChipOwner::Polling::Untouched, true, true},
        {"untouched keeps the timer off", true, false, ChipOwner::Polling::Untouched, false, false},
    };
    for (const Case& c : cases) {
        scan.checked = c.scan;
        owner.PollingTimer().SetEnabled(c.timerBefore);
        events.clear();
        owner.RunCommand(Command("command", 0.5), c.polling);
        EXPECT_EQ(events, (std::vector<std::string>{"command", "/command"})) << c.what;
        EXPECT_EQ(timerDuringCommand, c.timerDuring) << c.what;
        EXPECT_EQ(owner.PollingTimer().Enabled(), c.timerAfter) << c.what;
    }

    // A menu command brings back polling a menu stopped, and never stops polling itself: the
    // timer may run with Scan unticked, to carry out a queued register write.
    scan.checked = false;
    owner.PollingTimer().SetEnabled(true);
    owner.RestartPollingIfScanning();
    EXPECT_TRUE(owner.PollingTimer().Enabled());
    owner.PausePolling();
    owner.RestartPollingIfScanning();
    EXPECT_FALSE(owner.PollingTimer().Enabled());
    scan.checked = true;
    owner.RestartPollingIfScanning();
    EXPECT_TRUE(owner.PollingTimer().Enabled());
}

TEST_F(ChipOwnerTest, NoTickStartsWhileThePortIsBeingSwitched) {
    values.PollingSuspended = true;
    owner.PollingTimer().SetEnabled(true);
    runtime.Advance(1.0);
    EXPECT_TRUE(events.empty());
    values.PollingSuspended = false;
    runtime.Advance(0.3);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "tick");
}

} // namespace
} // namespace quorvel::test
