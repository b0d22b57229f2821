// The fast link: an exchange ends once its whole reply is in, with CommDelay as the timeout.
#include "LinkFixture.h"

namespace quorvel::test {
namespace {

using Pieces = std::vector<ScriptedPort::ReplyPiece>;

class FastLinkTest : public LinkFixture {
protected:
    FastLinkTest() { values.FastLink = true; }

    // Runs `exchange` and returns how long it took in virtual seconds.
    template <typename Exchange> double Timed(Exchange exchange) {
        const double start = runtime.NowSeconds();
        exchange();
        return runtime.NowSeconds() - start;
    }
    void ReplyWith(const Pieces& pieces) {
        port.SetResponder([pieces](const Bytes&) { return pieces; });
    }
};

TEST_F(FastLinkTest, ReadEndsOnTheWholeReplyWithTheCodesOfTheFullWait) {
    struct Case {
        const char* what;
        Pieces reply;
        double fastSeconds; // when the fast exchange ends
        std::int16_t result;
        int value;
    };
    const Case cases[] = {
        {"whole reply", {{0.005, {0xAA, 0x50, 0x20, 0x5C, 0x00}}}, 0.005, ResultCode::InSync, 0x5C},
        {"reply in two pieces",
         {{0.004, {0xAA, 0x50}}, {0.011, {0x20, 0x6B, 0x00}}},
         0.011,
         ResultCode::InSync,
         0x6B},
        {"bad sync byte", {{0.005, {0x00, 0x50, 0x20, 0x5C, 0x00}}}, 0.005, ResultCode::SyncLost, -1},
        {"noise byte before the reply",
         {{0.005, {0x13, 0xAA, 0x50, 0x20, 0x44, 0x00}}},
         0.005,
         ResultCode::SyncLost,
         -1},
        {"reply that never completes", {{0.005, {0xAA, 0x50, 0x20}}}, 0.07, ResultCode::NoReply, -1},
        {"no reply", {}, 0.07, ResultCode::NoReply, -1},
        {"reply after the timeout", {{0.09, {0xAA, 0x50, 0x20, 0x11, 0x00}}}, 0.07, ResultCode::NoReply, -1},
    };
    for (const Case& c : cases) {
        // The same exchange with the full wait is the reference for code and value.
        for (const bool fast : {false, true}) {
            values.FastLink = fast;
            ReplyWith(c.reply);
            int value = -1;
            std::int16_t result = 0;
            const double took = Timed([&] { result = link.ReadByte(0x20, value); });
            EXPECT_NEAR(took, fast ? c.fastSeconds : 0.07, 1e-9) << c.what << (fast ? " (fast)" : "");
            EXPECT_EQ(result, c.result) << c.what << (fast ? " (fast)" : "");
            EXPECT_EQ(value, c.value) << c.what << (fast ? " (fast)" : "");
            runtime.Advance(0.2); // let late bytes land, then forget them
            port.Input();
        }
    }
}

TEST_F(FastLinkTest, RestOfATimedOutReplyIsNotTakenForTheNextReply) {
    // The first reply straddles the timeout: four bytes before it, the fifth after.
    port.DeliverAt(runtime.NowSeconds() + 0.06, {0xAA, 0x50, 0x20, 0x11});
    port.DeliverAt(runtime.NowSeconds() + 0.072, {0x00});
    int value = 0;
    EXPECT_EQ(link.ReadByte(0x20, value), ResultCode::NoReply);

    // Completed by its last byte, the stale reply would look whole and in sync; it was dropped
    // when the next frame left, so the next read does not end on it.
    ReplyWith({{0.01, {0xAA, 0x50, 0x21, 0x22, 0x00}}});
    value = 0;
    EXPECT_EQ(link.ReadByte(0x21, value), ResultCode::SyncLost);
    EXPECT_NE(value, 0x11);
    // Once the line is quiet again, reads are good.
    runtime.Advance(0.2);
    EXPECT_EQ(link.ReadByte(0x21, value), ResultCode::InSync);
    EXPECT_EQ(value, 0x22);
}

TEST_F(FastLinkTest, LateByteAfterAnEarlyEndFailsTheSyncTestOfTheNextRead) {
    std::vector<std::uint8_t> memory(256);
    memory[0x20] = 0x31;
    memory[0x21] = 0x32;
    auto board = ScriptedPort::Board(memory, 0.005);
    int frames = 0;
    // The first reply is followed by one stray byte, after the exchange already ended on it.
    port.SetResponder([&](const Bytes& frame) {
        Pieces pieces = board(frame);
        if (++frames == 1)
            pieces.push_back({0.008, {0x00}});
        return pieces;
    });
    int value = 0;
    EXPECT_NEAR(Timed([&] { EXPECT_EQ(link.ReadByte(0x20, value), ResultCode::InSync); }), 0.005, 1e-9);
    EXPECT_EQ(value, 0x31);
    EXPECT_EQ(link.ReadByte(0x21, value), ResultCode::SyncLost);
    EXPECT_EQ(link.ReadByte(0x21, value), ResultCode::InSync);
    EXPECT_EQ(value, 0x32);
}

TEST_F(FastLinkTest, LeftoverListDoesNotEndAWriteEarly) {
    // Without send notifications the list of the read survives into the write, marked.
    port.SetSendNotifications(false);
    ReplyWith({{0.005, {0xAA, 0x50, 0x20, 0x01, 0x00}}});
    int value = 0;
    ASSERT_EQ(link.ReadByte(0x20, value), ResultCode::InSync);

    ReplyWith({});
    std::int16_t result = 0;
    EXPECT_NEAR(Timed([&] { result = link.WriteByte(0x62, 1); }), 0.07, 1e-9);
    EXPECT_EQ(result, ResultCode::SyncLost);

    ReplyWith({{0.005, {0xAA, 0x51, 0x62, 0x01, 0x00}}});
    EXPECT_NEAR(Timed([&] { result = link.WriteByte(0x62, 1); }), 0.005, 1e-9);
    EXPECT_EQ(result, ResultCode::InSync);
}

TEST_F(FastLinkTest, ProgramAndTransferCommandsKeepTheirWait) {
    std::vector<std::uint8_t> memory;
    port.SetResponder(ScriptedPort::Board(memory, 0.005));
    struct Case {
        const char* what;
        bool fast;
        std::optional<float> programWait;
        int address;
        int value;
        double seconds;
    };
    const Case cases[] = {
        {"program byte", true, std::nullopt, 0x62, 0x0F, 0.07},
        {"RAM to flash page 0", true, std::nullopt, 0x62, 0x45, 0.07},
        {"flash page 0 to RAM", true, std::nullopt, 0x62, 0x48, 0.07},
        {"program byte, Program Wait 0", true, 0.0f, 0x62, 0x0F, 0.005},
        {"transfer, Program Wait 0", true, 0.0f, 0x62, 0x48, 0.005},
        {"program byte, Program Wait 0.2", true, 0.2f, 0x62, 0x0F, 0.2},
        {"program byte, Program Wait 0.03", true, 0.03f, 0x62, 0x0F, 0.03},
        {"page open", true, std::nullopt, 0x62, 0x41, 0.005},
        {"sleep", true, std::nullopt, 0x62, 0x01, 0.005},
        {"0x0F elsewhere", true, std::nullopt, 0x6F, 0x0F, 0.005},
        {"full wait ignores Program Wait", false, 0.0f, 0x62, 0x0F, 0.07},
    };
    for (const Case& c : cases) {
        values.FastLink = c.fast;
        values.ProgramWait = c.programWait;
        std::int16_t result = -1;
        EXPECT_NEAR(Timed([&] { result = link.WriteByte(c.address, c.value); }), c.seconds, 1e-6) << c.what;
        EXPECT_EQ(result, ResultCode::InSync) << c.what;
    }
}

TEST_F(FastLinkTest, SequenceSendsTheSameFramesInTheSameOrder) {
    std::vector<std::uint8_t> memory(256);
    for (int address = 0; address < 256; ++address)
        memory[static_cast<std::size_t>(address)] = static_cast<std::uint8_t>(address * 7);
    port.SetResponder(ScriptedPort::Board(memory, 0.005));
    auto run = [&](bool fast) {
        values.FastLink = fast;
        port.ClearFrames();
        link.SendCommandR(); // both runs start with slot 2 at 0
        std::string text;
        link.ReadByteRange(0x20, 32, text);
        link.WriteByte(0x62, 0x41);
        int high = 0, low = 0, word = 0;
        link.ReadWord(0x6D, high, low, word);
        text += std::to_string(word) + link.ReadIDRom().Text();
        return std::make_pair(text, SentBytes());
    };
    const double start = runtime.NowSeconds();
    const auto full = run(false);
    const double fullSeconds = runtime.NowSeconds() - start;
    const auto fast = run(true);
    const double fastSeconds = runtime.NowSeconds() - start - fullSeconds;
    EXPECT_EQ(fast, full);
    const double exchanges = static_cast<double>(full.second.size());
    EXPECT_NEAR(fullSeconds, exchanges * 0.07, 1e-6);
    EXPECT_NEAR(fastSeconds, exchanges * 0.005, 1e-6);
}

} // namespace
} // namespace quorvel::test
