/*
 * Runs SerialLink against a ScriptedPort and a VirtualRuntime, so port opening, error dialogs and
 * received bytes all play out on virtual time. Tests built on LinkFixture share its comm, port,
 * runtime and dialogs. Port history there shows port 1 already opened before each test. Tests that
 * need an untouched port build their own runtime, port and dialogs instead. The Delay tests check
 * how the wait runs events on that same runtime.
 */
#include "LinkFixture.h"
#include "link/Delay.h"

namespace quorvel::test {
namespace {

using SerialLinkTest = LinkFixture;

// Fresh objects, so there is no earlier open to close and the only wait is the one after opening.
TEST_F(SerialLinkTest, OpensThePortAfterHalfASecond) {
    VirtualRuntime rt;
    ScriptedPort fresh(rt);
    ScriptedDialogs box;
    SerialLink owner(fresh, rt, box, "Quorvel Monitor");
    std::int16_t portNumber = 3;
    const double start = rt.NowSeconds();
    // A return of 0 means the port opened.
    EXPECT_EQ(owner.ValidateCommPort(portNumber), 0);
    EXPECT_TRUE(fresh.PortOpen());
    EXPECT_EQ(fresh.OpenedPorts(), std::vector<int>{3});
    EXPECT_NEAR(rt.NowSeconds() - start, 0.5, 1e-9);
    EXPECT_TRUE(box.Messages().empty());
}

TEST_F(SerialLinkTest, ReopeningClosesFirstAndWaitsBothTimes) {
    const double start = runtime.NowSeconds();
    std::int16_t portNumber = 2;
    EXPECT_EQ(comm.ValidateCommPort(portNumber), 0);
    EXPECT_EQ(port.CloseCount(), 1);
    EXPECT_EQ(port.OpenedPorts(), (std::vector<int>{1, 2}));
    // One second is two half-second waits, one around the close of port 1 and one around the open
    // of port 2.
    EXPECT_NEAR(runtime.NowSeconds() - start, 1.0, 1e-9);
}

TEST_F(SerialLinkTest, FailuresShowTheirMessageAndReturnTheirNumber) {
    struct Case {
        Result failure;
        std::string message; // empty: no message
        // Only the PermissionDenied cases use the device. Its group and inGroup fields choose
        // among three messages: a group the session has not joined, a group without read-write
        // rights, or no group known.
        PortDevice device = {};
    };
    PortDevice usb("/dev/ttyUSB0");
    usb.group = "dialout";
    PortDevice usbInGroup = usb;
    usbInGroup.inGroup = true;
    const Case cases[] = {
        {{SerialError::PortNotAvailable, "No such file or directory"},
         "Comm Port 2 is not available on this computer. You may use the options menu to change the port."},
        {{SerialError::PortInUse, "Device busy"},
         "Another Program already has port 2 opened. Please close the other program first. You may use the "
         "Options "
         "menu to change the port."},
        {{SerialError::PortNotOpen, "Port not open"}, ""},
        {{SerialError::Other, "/tmp is not a serial device"}, "Error #: 8020  /tmp is not a serial device"},
        // Not "in use": the user is told what stops them and how to put it right.
        {{SerialError::PermissionDenied, "Permission denied"},
         "You may not open /dev/ttyUSB0 (port 2). It belongs to the group dialout, which this session is not "
         "a member of. Become a member (as administrator: usermod -aG dialout YOUR-USER-NAME), then log out "
         "and in again. You may use the Options menu to change the port.",
         usb},
        {{SerialError::PermissionDenied, "Permission denied"},
         "You may not open /dev/ttyUSB0 (port 2). Its permissions do not let the group dialout read and "
         "write "
         "it; ask the administrator to allow that. You may use the Options menu to change the port.",
         usbInGroup},
        {{SerialError::PermissionDenied, "Permission denied"},
         "You may not open /dev/ttyS1 (port 2). Ask the administrator to let you read and write it. You may "
         "use the Options menu to change the port.",
         PortDevice("/dev/ttyS1")},
    };
    for (const Case& c : cases) {
        dialogs.Clear();
        // The next open of port 2 fails with this case's result, and the device details are what
        // the message draws on.
        port.SetOpenResult(2, c.failure);
        port.SetDevice(2, c.device);
        std::int16_t portNumber = 2;
        EXPECT_EQ(comm.ValidateCommPort(portNumber), c.failure.number);
        // The port that was open is closed by then.
        EXPECT_FALSE(port.PortOpen());
        if (c.message.empty()) {
            EXPECT_TRUE(dialogs.Messages().empty());
        } else {
            ASSERT_EQ(dialogs.Messages().size(), 1u);
            EXPECT_EQ(dialogs.Messages()[0].text, c.message);
            EXPECT_EQ(dialogs.Messages()[0].title, "Quorvel Monitor");
            EXPECT_EQ(dialogs.Messages()[0].buttons, MessageButtons::Ok);
            EXPECT_EQ(dialogs.Messages()[0].icon, MessageIcon::None);
        }
        // Reopening port 1 proves that a failure leaves the link usable, and it restores the open
        // port the next case starts from.
        std::int16_t one = 1;
        EXPECT_EQ(comm.ValidateCommPort(one), 0);
    }
}

// A fresh link is not awaiting a reply, so bytes that arrive before any frame is sent are
// discarded, both from the reply list and from the port's input.
TEST_F(SerialLinkTest, BytesBeforeTheFirstFrameAreDropped) {
    VirtualRuntime rt;
    ScriptedPort fresh(rt);
    ScriptedDialogs box;
    SerialLink owner(fresh, rt, box, "Quorvel Monitor");
    std::int16_t portNumber = 1;
    owner.ValidateCommPort(portNumber);
    fresh.SetRThreshold(5);
    fresh.DeliverAt(rt.NowSeconds() + 0.01, {1, 2, 3, 4, 5, 6});
    rt.Advance(0.05);
    EXPECT_TRUE(owner.ReplyBytes.Empty());
    EXPECT_TRUE(fresh.Input().empty());
}

// All ten bytes are listed even though the threshold is five. The list is 1-based: Element(1) is
// the first byte and UpperBound is the count.
TEST_F(SerialLinkTest, ReceiveListsEveryByteOfTheNotificationInOrder) {
    comm.AwaitingReply = true;
    port.SetRThreshold(5);
    port.DeliverAt(runtime.NowSeconds() + 0.01, {0xAA, 1, 2, 3, 4, 0xAA, 6, 7, 8, 9});
    runtime.Advance(0.02);
    ASSERT_EQ(comm.ReplyBytes.UpperBound(), 10);
    EXPECT_EQ(comm.ReplyBytes.Element(1), 0xAA);
    EXPECT_EQ(comm.ReplyBytes.Element(10), 9);
}

TEST_F(SerialLinkTest, SendNotificationEmptiesTheList) {
    comm.AwaitingReply = true;
    port.SetRThreshold(5);
    port.DeliverAt(runtime.NowSeconds() + 0.01, {0xAA, 1, 2, 3, 4});
    runtime.Advance(0.02);
    ASSERT_EQ(comm.ReplyBytes.UpperBound(), 5);
    port.SetSThreshold(5);
    port.Output({0xAA, 0x50, 0, 0, 0});
    runtime.Advance(0.001);
    // After a send the list still exists but holds nothing, so it is cleared, not removed.
    EXPECT_TRUE(comm.ReplyBytes.Exists());
    EXPECT_TRUE(comm.ReplyBytes.Empty());
}

TEST(DelayTest, RunsItsFullLengthAndHandlesEventsMeanwhile) {
    VirtualRuntime rt;
    int ticks = 0;
    auto timer = rt.CreateTimer();
    // With ticks at 200 ms and 400 ms inside the 0.5 s wait, the timer fires twice.
    timer->SetInterval(200);
    timer->SetOnTick([&] { ++ticks; });
    timer->SetEnabled(true);
    const double start = rt.NowSeconds();
    Delay(rt, 0.5f);
    EXPECT_NEAR(rt.NowSeconds() - start, 0.5, 1e-6);
    EXPECT_EQ(ticks, 2);
}

TEST(DelayTest, ZeroOrNegativeReturnsAtOnceWithoutHandlingEvents) {
    for (float seconds : {0.0f, -1.0f}) {
        VirtualRuntime rt;
        bool ran = false;
        // An event due right now stays unrun, which shows that a non-positive delay handles no
        // events at all.
        rt.ScheduleAt(rt.NowSeconds(), [&] { ran = true; });
        const double start = rt.NowSeconds();
        Delay(rt, seconds);
        EXPECT_EQ(rt.NowSeconds(), start);
        EXPECT_FALSE(ran);
    }
}

} // namespace
} // namespace quorvel::test
