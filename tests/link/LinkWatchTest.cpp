/*
 * Tests how the link watch reacts when the scripted device vanishes and returns. While it is gone,
 * polling stays off and the watch checks presence once a second. On its return the board is woken
 * with two R frames and reads of the ROM ID registers 0x78 to 0x7F, and only then does polling
 * resume with its P 0x65 read. The fixture loads the ROM ID into the board's memory, installs a
 * polling tick and records every state change and ROM ID the watch reports, so tests can check
 * exact sequences. Open refusals and a silent board are parameterised to show each is retried
 * until removed, without a message box.
 */
#include "link/LinkWatch.h"

#include "LinkFixture.h"
#include "link/Delay.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvel::test {
namespace {

// The link on the scripted board with a polling tick that reads one register, the chip's owner and
// the watch; the board's ROM ID is 28 .. 9F.
class LinkWatchTest : public LinkFixture {
protected:
    // The ROM ID goes into the board's memory at 0x78 to 0x7F, so the wake sequence's reads get
    // RomId back byte by byte.
    LinkWatchTest() {
        for (int i = 0; i < 8; ++i)
            memory[static_cast<std::size_t>(0x78 + i)] = RomId[i];
        port.SetResponder(ScriptedPort::Board(memory));
        owner.SetPollingTick([this] {
            int value = 0;
            link.ReadByte(0x65, value);
        });
        // Polling runs from the start, so Unplug has an enabled timer to turn off.
        owner.PollingTimer().SetEnabled(true);
    }

    // Frames sent from `from` (seconds) on.
    std::vector<Bytes> FramesSince(double from) const {
        std::vector<Bytes> frames;
        for (const auto& frame : port.Frames())
            if (frame.atSeconds >= from)
                frames.push_back(frame.bytes);
        return frames;
    }
    // Finds the polling tick's own read, P 0x65 0, which marks polling as running again; nullopt
    // means polling never sent one.
    std::optional<double> FirstPollSince(double from) const {
        for (const auto& frame : port.Frames())
            if (frame.atSeconds >= from && frame.bytes == Frame('P', 0x65, 0))
                return frame.atSeconds;
        return std::nullopt;
    }
    // Ten frames in order: two R commands, then the ROM ID reads in ascending address order; tests
    // compare the first ten frames sent after a return with this.
    static std::vector<Bytes> WakeFrames() {
        std::vector<Bytes> frames{Frame('R', 0, 0), Frame('R', 0, 0)};
        for (std::uint8_t address = 0x78; address <= 0x7F; ++address)
            frames.push_back(Frame('P', address, 0));
        return frames;
    }
    // The watch must reach Gone in the same call as the vanish, with no clock advance.
    void Unplug() {
        port.Vanish();
        EXPECT_EQ(watch.CurrentState(), LinkWatch::State::Gone);
    }

    static constexpr std::uint8_t RomId[8] = {0x28, 0x5A, 0x3C, 0x01, 0x00, 0x00, 0x12, 0xF4};
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(256);
    ChipOwner owner{runtime, dialogs, values, scan};
    std::vector<LinkWatch::State> states;
    std::vector<std::string> romIds;
    // states and romIds are declared before watch so its callbacks have somewhere to record from
    // its first event.
    LinkWatch watch{LinkWatch::Services{runtime, comm, link, owner, values},
                    LinkWatch::Events{[this] { states.push_back(watch.CurrentState()); },
                                      [this](const RomIdReading& romId) { romIds.push_back(romId.Text()); }}};
};

TEST_F(LinkWatchTest, PollingStopsWhileTheDeviceIsGoneAndResumesSoonAfterItReturns) {
    runtime.Advance(1.0);
    ASSERT_TRUE(FirstPollSince(0));
    Unplug();
    EXPECT_TRUE(owner.LinkDown());
    EXPECT_FALSE(owner.PollingTimer().Enabled());
    EXPECT_EQ(owner.CurrentPollingState(), ChipOwner::PollingState::LinkDown);

    // Nothing goes out while it is gone; the watch looks once a second, and nothing turns polling
    // back on behind its back.
    const double gone = runtime.NowSeconds();
    // 10.5 s gone at one look a second gives exactly 10 presence checks.
    const int checksBefore = port.PresenceChecks();
    // Both calls would turn polling on in normal running; they must have no effect while the link
    // is down.
    owner.RestartPollingIfScanning();
    owner.ResumePolling();
    runtime.Advance(10.5);
    EXPECT_TRUE(FramesSince(gone).empty());
    EXPECT_EQ(port.PresenceChecks() - checksBefore, 10);
    // Only the fixture's first open is on record.
    EXPECT_EQ(port.OpenedPorts().size(), 1u) << "no open is tried while the device is not there";

    // 0.3 s into the coming second puts the return between two looks.
    const double back = runtime.NowSeconds() + 0.3;
    // Returned where the platform cannot watch: the next look finds it.
    runtime.ScheduleAt(back, [this] { port.Return(1, false); });
    runtime.Advance(3.0);
    const std::vector<Bytes> frames = FramesSince(back);
    // Ten wake frames plus at least the first poll after them.
    ASSERT_GE(frames.size(), WakeFrames().size() + 1);
    EXPECT_EQ(std::vector<Bytes>(frames.begin(), frames.begin() + 10), WakeFrames());
    EXPECT_EQ(frames[10], Frame('P', 0x65, 0)) << "polling picks up where it stopped";
    const std::optional<double> firstPoll = FirstPollSince(back);
    ASSERT_TRUE(firstPoll);
    // The next look falls within a second of the return, so the first poll comes under 2 s after
    // it.
    EXPECT_LT(*firstPoll - back, 2.0);

    // Port 1 opened twice: once by the fixture, once on the return.
    EXPECT_EQ(port.OpenedPorts(), (std::vector<int>{1, 1}));
    EXPECT_EQ(romIds, std::vector<std::string>{"28 5A 3C 01 00 00 12 F4 "});
    // Exactly one change each way, with no intermediate state reported.
    EXPECT_EQ(states, (std::vector<LinkWatch::State>{LinkWatch::State::Gone, LinkWatch::State::Up}));
    EXPECT_FALSE(owner.LinkDown());
    EXPECT_TRUE(owner.PollingTimer().Enabled());
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(LinkWatchTest, AReturnThePlatformAnnouncesIsTakenUpAtOnce) {
    Unplug();
    runtime.Advance(0.4);
    const double back = runtime.NowSeconds();
    port.Return(1);
    ASSERT_FALSE(port.Frames().empty());
    // Each of the ten wake exchanges takes the 0.07 s full wait, so the tenth goes out 9 × 0.07 =
    // 0.63 s after the return; it started in the same instant, not at the next look.
    EXPECT_NEAR(port.Frames().back().atSeconds, back + 9 * 0.07, 1e-6)
        << "woken without waiting for the next look";
    runtime.Advance(1.0);
    EXPECT_EQ(watch.CurrentState(), LinkWatch::State::Up);
    const int checks = port.PresenceChecks();
    runtime.Advance(3.0);
    // Once Up, the watch stops checking presence.
    EXPECT_EQ(port.PresenceChecks(), checks) << "no more looks once the link is up";
}

TEST_F(LinkWatchTest, WithScanUntickedTheLinkComesBackWithoutPolling) {
    Unplug();
    scan.checked = false;
    port.Return(1);
    runtime.Advance(2.0);
    EXPECT_EQ(watch.CurrentState(), LinkWatch::State::Up);
    EXPECT_EQ(romIds.size(), 1u);
    // The link comes back and the ROM ID is read, but polling is left off because scan is
    // unticked.
    EXPECT_FALSE(owner.PollingTimer().Enabled());
}

// What can stand between the device's return and polling: each is tried again a second later.
struct Obstacle {
    const char* name;
    LinkWatch::State whileItLasts;
    // put sets the obstacle before the return and remove lifts it; the bool reference lets a case
    // silence the board through the responder.
    std::function<void(ScriptedPort&, bool&boardAnswers)> put, remove;
};

class LinkWatchObstacle : public LinkWatchTest, public ::testing::WithParamInterface<Obstacle> {};

TEST_P(LinkWatchObstacle, IsWaitedOutAndTheLinkComesBack) {
    bool boardAnswers = true;
    // The flag is captured by reference so remove can switch the board back on mid-test; a silent
    // board sends empty replies and each exchange times out.
    port.SetResponder([&boardAnswers, board = ScriptedPort::Board(memory)](const Bytes& frame) {
        return boardAnswers ? board(frame) : std::vector<ScriptedPort::ReplyPiece>{};
    });
    Unplug();
    GetParam().put(port, boardAnswers);
    port.Return(1);
    // 3.5 s spans several looks with the obstacle still in place.
    runtime.Advance(3.5);
    EXPECT_EQ(watch.CurrentState(), GetParam().whileItLasts);
    EXPECT_TRUE(owner.LinkDown());
    EXPECT_FALSE(FirstPollSince(0.0));
    EXPECT_TRUE(romIds.empty());

    GetParam().remove(port, boardAnswers);
    // 2 s covers the next look, one second after the obstacle is lifted.
    runtime.Advance(2.0);
    EXPECT_EQ(watch.CurrentState(), LinkWatch::State::Up);
    EXPECT_EQ(romIds.size(), 1u);
    EXPECT_TRUE(owner.PollingTimer().Enabled());
    EXPECT_TRUE(dialogs.Messages().empty()) << "no message box per attempt";
}

// The last argument names each instantiation after its Obstacle's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkWatchObstacle,
    ::testing::Values(Obstacle{"NotYetOurs", LinkWatch::State::CannotOpen,
                               [](ScriptedPort& p, bool&) {
                                   // With an empty Result in place again, the open succeeds.
                                   p.SetOpenResult(1, {SerialError::PermissionDenied, "Permission denied"});
                               },
                               [](ScriptedPort& p, bool&) { p.SetOpenResult(1, {}); }},
                      Obstacle{"BoardSwitchedOff", LinkWatch::State::Silent,
                               [](ScriptedPort&, bool& answers) { answers = false; },
                               [](ScriptedPort&, bool& answers) { answers = true; }}),
    [](const ::testing::TestParamInfo<Obstacle>& testCase) { return std::string(testCase.param.name); });

// A ROM ID with a byte whose reply was lost would pass for another chip: a look that gets no valid
// one in all its reads leaves the link down, and the next look reads it again.
TEST_F(LinkWatchTest, ARomIdWithALostReplyIsReadAgainNotTakenForAnotherChip) {
    Unplug();
    int romIdReads = 0;
    // Replies to P 0x7A, the third ROM ID byte, are dropped for the first RomIdAttempts reads,
    // which uses up every read of the first look; later reads get the board's answer.
    port.SetResponder([&romIdReads, board = ScriptedPort::Board(memory)](const Bytes& frame) {
        if (frame == Frame('P', 0x7A, 0) && ++romIdReads <= Communication::RomIdAttempts)
            return std::vector<ScriptedPort::ReplyPiece>{};
        return board(frame);
    });
    port.Return(1);
    // Checked with no clock advance: the announced return runs the whole first look in the Return
    // call.
    EXPECT_EQ(watch.CurrentState(), LinkWatch::State::Silent);
    EXPECT_TRUE(romIds.empty());
    EXPECT_FALSE(owner.PollingTimer().Enabled());

    // 1.5 s includes the next look, whose reads of 0x7A now get answers.
    runtime.Advance(1.5);
    EXPECT_EQ(watch.CurrentState(), LinkWatch::State::Up);
    EXPECT_EQ(romIds, std::vector<std::string>{"28 5A 3C 01 00 00 12 F4 "});
    EXPECT_TRUE(owner.PollingTimer().Enabled());
}

TEST_F(LinkWatchTest, TheProblemOfADeviceThatDoesNotOpenIsKept) {
    Unplug();
    port.SetOpenResult(1, {SerialError::PermissionDenied, "Permission denied"});
    port.Return(1);
    runtime.Advance(1.5);
    EXPECT_EQ(watch.CurrentState(), LinkWatch::State::CannotOpen);
    // The watch keeps the description text of the last open failure.
    EXPECT_EQ(watch.Problem(), "Permission denied");
}

TEST_F(LinkWatchTest, ACommandCutByTheUnplugEndsBeforeTheBoardIsWoken) {
    double commandEnded = 0;
    // The command runs inside the owner and holds the clock for 2.5 s after a vanish and an
    // immediate return, so the wake must wait until it ends.
    runtime.ScheduleAfter(0.5, [this, &commandEnded] {
        owner.RunCommand([this, &commandEnded] {
            port.Vanish();
            port.Return(1); // back at once, while the command still runs
            Delay(runtime, 2.5f);
            commandEnded = runtime.NowSeconds();
        });
    });
    runtime.Advance(5.0);
    ASSERT_GT(commandEnded, 0);
    const std::vector<Bytes> afterCommand = FramesSince(commandEnded);
    ASSERT_GE(afterCommand.size(), 10u);
    EXPECT_EQ(std::vector<Bytes>(afterCommand.begin(), afterCommand.begin() + 10), WakeFrames());
    // The command began at 0.5 s and the clock now stands at 5.0 s, so frames since its start
    // equal frames since its end only if nothing went out during it.
    EXPECT_EQ(FramesSince(runtime.NowSeconds() - 4.5).size(), afterCommand.size())
        << "nothing was sent inside the command";
    EXPECT_EQ(watch.CurrentState(), LinkWatch::State::Up);
}

TEST_F(LinkWatchTest, ASwitchByTheUserEndsTheWait) {
    Unplug();
    // Forget ends the wait: state goes to Up and the owner's link-down flag clears without a
    // return.
    watch.Forget();
    EXPECT_EQ(watch.CurrentState(), LinkWatch::State::Up);
    EXPECT_FALSE(owner.LinkDown());
    const int checks = port.PresenceChecks();
    runtime.Advance(3.0);
    EXPECT_EQ(port.PresenceChecks(), checks) << "the watch has stopped looking";
}

} // namespace
} // namespace quorvel::test
