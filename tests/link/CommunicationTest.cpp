/*
 * Tests the link's byte reads and writes, command R, word reads, range reads and ROM ID reads
 * against the fixture's scripted port on a virtual clock. Each test sets up `port` (responder,
 * notifications, delivery times) and sometimes `scan` or `values`, then calls `link` and checks
 * the frames sent, the result code, the out-value and the virtual time spent. The tests expect
 * each exchange to last 0.07 seconds whether or not anything answers. A last test checks the
 * two-digit hex text used by the range reads and ROM ID.
 */
#include "LinkFixture.h"
#include "link/Delay.h"

namespace quorvel::test {
namespace {

using CommunicationTest = LinkFixture;

// Once 0x41 is written, the value slot of later frames repeats it, even on the read of 0x78. The R
// frame, and every frame after it, carries 0x00 again.
TEST_F(CommunicationTest, FrameSlotTwoCarriesTheLastWrittenValueUntilCommandR) {
    std::vector<std::uint8_t> memory;
    port.SetResponder(ScriptedPort::Board(memory));
    int value = 0;
    link.ReadByte(0x20, value);
    link.WriteByte(0x62, 0x41);
    link.ReadByte(0x20, value);
    link.ReadByte(0x78, value);
    link.SendCommandR();
    link.ReadByte(0x20, value);
    const std::vector<Bytes> expected = {
        Frame('P', 0x20, 0x00), Frame('Q', 0x62, 0x41), Frame('P', 0x20, 0x41),
        Frame('P', 0x78, 0x41), Frame('R', 0x00, 0x00), Frame('P', 0x20, 0x00),
    };
    EXPECT_EQ(SentBytes(), expected);
}

// Cases sit on both edges of the held-back block. 0x5F is just below it, 0x60 and 0x77 are its
// ends, and 0x78 is just above. Writes and command R go out whatever the address.
TEST_F(CommunicationTest, ScanOffHoldsBackOnlyReadsOfTheRegisterBlock) {
    struct Case {
        const char* what;
        std::uint8_t command;
        int address;
        bool sent;
    };
    const Case cases[] = {
        {"read 0x5F (flash)", 'P', 0x5F, true},  {"read 0x60", 'P', 0x60, false},
        {"read 0x65", 'P', 0x65, false},         {"read 0x77", 'P', 0x77, false},
        {"read 0x78 (ROM ID)", 'P', 0x78, true}, {"write 0x65", 'Q', 0x65, true},
        {"command R", 'R', 0x00, true},
    };
    // Clearing `checked` turns scanning off for every case below.
    scan.checked = false;
    for (const Case& c : cases) {
        // Frames are cleared per case so the size check counts only this case's frame.
        port.ClearFrames();
        const double start = runtime.NowSeconds();
        // A value of 7 shows whether the call touched the out-value; no reply must leave it as it
        // was.
        int value = 7;
        std::int16_t result = 0;
        if (c.command == 'P')
            result = link.ReadByte(c.address, value);
        else if (c.command == 'Q')
            result = link.WriteByte(c.address, 3);
        else
            result = link.SendCommandR();
        EXPECT_EQ(port.Frames().size(), c.sent ? 1u : 0u) << c.what;
        // Sent or not, the exchange waits its full time and nothing answers here.
        EXPECT_NEAR(runtime.NowSeconds() - start, 0.07, 1e-6) << c.what;
        EXPECT_EQ(result, ResultCode::NoReply) << c.what;
        EXPECT_EQ(value, 7) << c.what;
    }
}

TEST_F(CommunicationTest, ReplyDecidesResultCodeAndValue) {
    struct Case {
        const char* what;
        std::vector<ScriptedPort::ReplyPiece> reply;
        std::int16_t result;
        int value;
    };
    const Case cases[] = {
        {"value is the fourth byte", {{0.01, {0xAA, 0x11, 0x22, 0x5C, 0x33}}}, ResultCode::InSync, 0x5C},
        {"bad sync delivers no value", {{0.01, {0x00, 0x11, 0x22, 0x5C, 0x33}}}, ResultCode::SyncLost, -1},
        {"no reply leaves the value", {}, ResultCode::NoReply, -1},
        {"reply after the wait is too late",
         {{0.08, {0xAA, 0x50, 0x20, 0x11, 0x00}}},
         ResultCode::NoReply,
         -1},
        {"split reply within the wait",
         {{0.01, {0xAA, 0x50}}, {0.05, {0x20, 0x6B, 0x00}}},
         ResultCode::InSync,
         0x6B},
        {"noise before the reply", {{0.01, {0x13, 0xAA, 0x50, 0x20, 0x44, 0x00}}}, ResultCode::SyncLost, -1},
        {"a late reply run into this one",
         {{0.01, {0xAA, 0x50, 0x1F, 0x77, 0x00, 0xAA, 0x50, 0x20, 0x44, 0x00}}},
         ResultCode::SyncLost,
         -1},
    };
    for (const Case& c : cases) {
        // The responder holds `c` by reference. This is sound only because `cases` outlives every
        // exchange of the loop.
        port.SetResponder([&c](const Bytes&) { return c.reply; });
        int value = -1;
        EXPECT_EQ(link.ReadByte(0x20, value), c.result) << c.what;
        EXPECT_EQ(value, c.value) << c.what;
        runtime.Advance(0.2); // let late bytes land before the next case
        port.Input();
    }
}

// The reply lands at 0.09 s, after the first read's 0.07 s wait, so that read gets no reply. The
// second read takes it as its own answer and gets InSync with 0x42, even though it echoes address
// 0x20 and not 0x21.
TEST_F(CommunicationTest, LateReplyIsTakenByTheNextExchange) {
    port.DeliverAt(runtime.NowSeconds() + 0.09, {0xAA, 0x50, 0x20, 0x42, 0x00});
    int value = 0;
    EXPECT_EQ(link.ReadByte(0x20, value), ResultCode::NoReply);
    EXPECT_EQ(link.ReadByte(0x21, value), ResultCode::InSync);
    EXPECT_EQ(value, 0x42);
}

// Bytes that wait on the line when a frame goes out were sent before it: the tail of a reply that
// was too short to be noticed, or noise. The frame's own reply must not be read behind them.
TEST_F(CommunicationTest, BytesWaitingBeforeTheFrameAreNotItsReply) {
    // Only 0x21 holds a non-zero byte, so a value of 0x42 can only come from the fresh reply.
    std::vector<std::uint8_t> memory(256);
    memory[0x21] = 0x42;
    port.SetResponder(ScriptedPort::Board(memory));
    struct Case {
        const char* what;
        Bytes waiting;
    };
    const Case cases[] = {
        {"one noise byte", {0x13}},
        {"the start of a reply", {0xAA, 0x50, 0x20}},
        {"a reply short of its last byte", {0xAA, 0x50, 0x20, 0x99}},
    };
    for (const Case& c : cases) {
        // Fewer bytes than a reply raise no receive notification: they wait in the port.
        port.DeliverAt(runtime.NowSeconds(), c.waiting);
        // Time moves on so the waiting bytes are already in the port when the frame leaves.
        runtime.Advance(0.01);
        int value = -1;
        EXPECT_EQ(link.ReadByte(0x21, value), ResultCode::InSync) << c.what;
        EXPECT_EQ(value, 0x42) << c.what;
    }
}

// With notifications below the threshold, the three-byte piece does reach the link. It is too
// short to be a reply, so the result is SyncLost and the value stays 9.
TEST_F(CommunicationTest, ShortReplyListGivesSyncLostAndKeepsTheValue) {
    port.SetNotifyBelowThreshold(true);
    port.SetResponder([](const Bytes&) {
        return std::vector<ScriptedPort::ReplyPiece>{{0.01, {0xAA, 0x50, 0x20}}};
    });
    int value = 9;
    EXPECT_EQ(link.ReadByte(0x20, value), ResultCode::SyncLost);
    EXPECT_EQ(value, 9);
}

TEST_F(CommunicationTest, WriteWithoutReplyIsNoReplyOrSyncLostFromAMarkedLeftover) {
    // The send notification empties the list, as the port raises it once the frame has left.
    EXPECT_EQ(link.WriteByte(0x62, 1), ResultCode::NoReply);

    // Without send notifications a list left by an earlier exchange survives, marked so that it
    // cannot pass for a reply.
    port.SetSendNotifications(false);
    // frame[1] is the command byte, so only reads ('P') are answered. The write and the R get
    // nothing.
    port.SetResponder([](const Bytes& frame) {
        if (frame[1] == 'P')
            return std::vector<ScriptedPort::ReplyPiece>{{0.01, {0xAA, 0x50, 0x20, 0x01, 0x00}}};
        return std::vector<ScriptedPort::ReplyPiece>{};
    });
    int value = 0;
    EXPECT_EQ(link.ReadByte(0x20, value), ResultCode::InSync);
    // The read's reply list is still there, marked, so the unanswered write reports SyncLost
    // rather than NoReply. The R after it does the same.
    EXPECT_EQ(link.WriteByte(0x62, 1), ResultCode::SyncLost);
    EXPECT_EQ(link.SendCommandR(), ResultCode::SyncLost);
}

// With CommOk off, no frame reaches the port, yet the call still spends the full 0.07 s.
TEST_F(CommunicationTest, CommOkFalseSendsNothingButWaits) {
    values.CommOk = false;
    const double start = runtime.NowSeconds();
    int value = 0;
    EXPECT_EQ(link.ReadByte(0x78, value), ResultCode::NoReply);
    EXPECT_TRUE(port.Frames().empty());
    EXPECT_NEAR(runtime.NowSeconds() - start, 0.07, 1e-6);
}

// A vanished port answers nothing; both calls report NoReply and the value stays 5.
TEST_F(CommunicationTest, VanishedPortGivesNoReply) {
    port.Vanish();
    int value = 5;
    EXPECT_EQ(link.ReadByte(0x20, value), ResultCode::NoReply);
    EXPECT_EQ(link.WriteByte(0x20, 1), ResultCode::NoReply);
    EXPECT_EQ(value, 5);
}

// A board whose reads come from a script per address, one answer per read.
class ScriptedReads {
public:
    // Answers for each address are used front first, one per frame. Both -1 and an exhausted or
    // unknown queue give no reply.
    std::map<int, std::vector<int>> answers; // -1: no reply
    // Every framed address is recorded in order, for writes as well as reads.
    std::vector<int> readAddresses;
    // The lambda captures `this`, so the ScriptedReads object must outlive the port's use of the
    // responder.
    ScriptedPort::Responder Responder() {
        return [this](const ScriptedPort::Bytes& frame) -> std::vector<ScriptedPort::ReplyPiece> {
            readAddresses.push_back(frame[2]);
            // operator[] makes an empty queue for an address with no script, which then gives no
            // reply.
            auto& queue = answers[frame[2]];
            if (queue.empty())
                return {};
            const int answer = queue.front();
            queue.erase(queue.begin());
            if (answer < 0)
                return {};
            // The reply echoes the command and address and puts the answer in the fourth byte,
            // where the link takes its value.
            return {{0.01, {0xAA, frame[1], frame[2], static_cast<std::uint8_t>(answer), 0x00}}};
        };
    }
};

// ReadWord(0x6D) reads the high byte at 0x6E, then the low byte at 0x6D, then the high byte again.
// If the two high reads differ, it reads the low byte once more. For example, highs 0x12 then 0x13
// bring a second low read of 0x01, giving 0x1301.
TEST_F(CommunicationTest, ReadWordReReadsLowByteWhenHighByteChangedAndFailsWithAnyRead) {
    struct Case {
        const char* what;
        std::map<int, std::vector<int>> answers;
        std::vector<int> reads;
        std::int16_t result;
        int high, low, word;
    };
    // word is high * 256 + low from the values left by the reads. A lost second high read leaves
    // high at 0, which differs from 0x12, so low is read again: 0x35 gives word 0x0035.
    const Case cases[] = {
        {"stable pair", {{0x6E, {0x12, 0x12}}, {0x6D, {0x34}}}, {0x6E, 0x6D, 0x6E}, 0, 0x12, 0x34, 0x1234},
        {"carry between the high reads",
         {{0x6E, {0x12, 0x13}}, {0x6D, {0xFF, 0x01}}},
         {0x6E, 0x6D, 0x6E, 0x6D},
         0,
         0x13,
         0x01,
         0x1301},
        {"nothing answers", {}, {0x6E, 0x6D, 0x6E}, ResultCode::NoReply, 0, 0, 0},
        // Any failed read fails the pair, also when the reads after it were answered.
        {"first high lost",
         {{0x6E, {-1, 0x12}}, {0x6D, {0x34, 0x35}}},
         {0x6E, 0x6D, 0x6E, 0x6D},
         98,
         0x12,
         0x35,
         0x1235},
        {"low lost", {{0x6E, {0x04, 0x04}}, {0x6D, {-1}}}, {0x6E, 0x6D, 0x6E}, 98, 0x04, 0, 0x400},
        {"second high lost differs from the first",
         {{0x6E, {0x12, -1}}, {0x6D, {0x34, 0x35}}},
         {0x6E, 0x6D, 0x6E, 0x6D},
         ResultCode::NoReply,
         0,
         0x35,
         0x35},
        {"last low read lost",
         {{0x6E, {0x00, 0x01}}, {0x6D, {0x34, -1}}},
         {0x6E, 0x6D, 0x6E, 0x6D},
         ResultCode::NoReply,
         0x01,
         0,
         0x100},
    };
    for (const Case& c : cases) {
        // A fresh board per case starts with its own queues and an empty list of addresses.
        ScriptedReads board;
        board.answers = c.answers;
        port.SetResponder(board.Responder());
        int high = -1, low = -1, word = -1;
        EXPECT_EQ(link.ReadWord(0x6D, high, low, word), c.result) << c.what;
        EXPECT_EQ(board.readAddresses, c.reads) << c.what;
        EXPECT_EQ(high, c.high) << c.what;
        EXPECT_EQ(low, c.low) << c.what;
        EXPECT_EQ(word, c.word) << c.what;
    }
}

// Each byte is two hex digits and a tab, except the sixteenth byte read, which ends with a
// carriage return. Text is appended to what the string already holds.
TEST_F(CommunicationTest, ReadByteRangeLaysOutRowsForTheGrids) {
    std::vector<std::uint8_t> memory(256);
    for (int i = 0; i < 256; ++i)
        memory[i] = static_cast<std::uint8_t>(i);
    port.SetResponder(ScriptedPort::Board(memory));

    std::string text;
    EXPECT_EQ(link.ReadByteRange(0x20, 32, text), ResultCode::InSync);
    std::string expected;
    // Over 0x20..0x3F only 0x2F, the sixteenth byte, gets "\r"; 0x3F, the thirty-second, gets a
    // tab.
    for (int a = 0x20; a < 0x40; ++a)
        expected += HexByte(a) + (a == 0x2F ? "\r" : "\t");
    EXPECT_EQ(text, expected);

    text = "keep:";
    link.ReadByteRange(0x10, 16, text);
    EXPECT_EQ(text.substr(0, 5), "keep:");
    EXPECT_EQ(text.back(), '\r');
    EXPECT_EQ(std::count(text.begin(), text.end(), '\t'), 15);

    text.clear();
    link.ReadByteRange(0x1C, 1, text);
    EXPECT_EQ(text, "1C\t");
}

// A failed read writes the previous byte again: 0x01 fails, so "11" repeats. With nothing
// answering, the first byte shows "00".
TEST_F(CommunicationTest, ReadByteRangeRepeatsThePreviousByteForAFailedRead) {
    ScriptedReads board;
    board.answers = {{0x00, {0x11}}, {0x01, {-1}}, {0x02, {0x33}}};
    port.SetResponder(board.Responder());
    std::string text;
    EXPECT_EQ(link.ReadByteRange(0x00, 3, text), ResultCode::NoReply); // one failed read fails the range
    EXPECT_EQ(text, "11\t11\t33\t");

    board.answers = {};
    text.clear();
    EXPECT_EQ(link.ReadByteRange(0x00, 2, text), ResultCode::NoReply);
    EXPECT_EQ(text, "00\t00\t");
}

// Three passes of eight reads make 24 frames, taking 24 * 0.07 = 1.68 s. With no reply at all,
// every byte shows 00 and the reading is not answered.
TEST_F(CommunicationTest, RomIdWithoutBoardIsReadThreeTimesAndCountsAsUnread) {
    const double start = runtime.NowSeconds();
    const RomIdReading romId = link.ReadIDRom();
    EXPECT_FALSE(romId.Valid());
    EXPECT_FALSE(romId.answered);
    EXPECT_EQ(romId.Text(), "00 00 00 00 00 00 00 00 ");
    EXPECT_NEAR(runtime.NowSeconds() - start, 24 * 0.07, 1e-6);
    EXPECT_EQ(port.Frames().size(), 24u);
}

// Each pass reads all eight bytes, with up to three passes. One bad pass costs 16 reads and two
// cost 24. A byte that is wrong or lost on every pass leaves the reading invalid, and a lost byte
// shows 00.
TEST_F(CommunicationTest, RomIdIsReadAgainUntilItIsValid) {
    // The simulated chip's ID; its last byte is the CRC of the first seven.
    const std::vector<int> good = {0x3D, 0xFB, 0x52, 0x17, 0x0C, 0x00, 0x00, 0xB5};
    struct Case {
        const char* what;
        std::map<int, std::vector<int>> differing; // answers that are not the good byte, by read
        int reads;
        bool valid;
        const char* text;
    };
    const Case cases[] = {
        {"good at once: eight reads, as ever", {}, 8, true, "3D FB 52 17 0C 00 00 B5 "},
        {"last byte lost once", {{0x7F, {-1}}}, 16, true, "3D FB 52 17 0C 00 00 B5 "},
        {"one byte wrong once", {{0x7B, {0x0D}}}, 16, true, "3D FB 52 17 0C 00 00 B5 "},
        {"first byte lost twice", {{0x78, {-1, -1}}}, 24, true, "3D FB 52 17 0C 00 00 B5 "},
        {"last byte lost every time", {{0x7F, {-1, -1, -1}}}, 24, false, "3D FB 52 17 0C 00 00 00 "},
        {"a byte wrong every time", {{0x7D, {0x01, 0x01, 0x01}}}, 24, false, "3D FB 52 17 0C 01 00 B5 "},
    };
    for (const Case& c : cases) {
        ScriptedReads board;
        // Each address gets three answers: the case's differing ones first, then the good byte to
        // fill the rest.
        for (int i = 0; i < 8; ++i) {
            std::vector<int>& answers = board.answers[0x78 + i];
            const auto differing = c.differing.find(0x78 + i);
            if (differing != c.differing.end())
                answers = differing->second;
            answers.resize(3, good[static_cast<std::size_t>(i)]);
        }
        port.SetResponder(board.Responder());
        const RomIdReading romId = link.ReadIDRom();
        EXPECT_EQ(static_cast<int>(board.readAddresses.size()), c.reads) << c.what;
        EXPECT_EQ(romId.Valid(), c.valid) << c.what;
        EXPECT_EQ(romId.Text(), c.text) << c.what;
    }
}

// The eight frames go out from 0x78 up to 0x7F, each with 0 in the value slot.
TEST_F(CommunicationTest, RomIdReadsLowestAddressFirstAlsoWithScanOff) {
    std::vector<std::uint8_t> memory(256);
    const std::uint8_t rom[] = {0x02, 0x1C, 0xB8, 0x01, 0x00, 0x00, 0x00, 0xA2};
    std::copy(std::begin(rom), std::end(rom), memory.begin() + 0x78);
    port.SetResponder(ScriptedPort::Board(memory));
    scan.checked = false; // the ROM ID lies above the register block and is read all the same
    EXPECT_EQ(link.ReadIDRom().Text(), "02 1C B8 01 00 00 00 A2 ");
    std::vector<Bytes> expected;
    for (std::uint8_t address = 0x78; address <= 0x7F; ++address)
        expected.push_back(Frame('P', address, 0));
    EXPECT_EQ(SentBytes(), expected);
}

// Values are zero-padded to two upper-case digits, so 10 gives "0A".
TEST(HexByteTest, TwoUpperCaseDigits) {
    const std::pair<int, const char*> cases[] = {{0, "00"}, {10, "0A"}, {0x5C, "5C"}, {255, "FF"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(HexByte(value), text);
}

} // namespace
} // namespace quorvel::test
