/*
 * Drives the simulated board through SimBus. It covers the reply format, resynchronising after
 * garbage, joining and dropping partial frames, and each fault option in FaultOptions. Send takes
 * raw bytes and returns timed Transmissions; Exchange and Read wrap a single frame.
 * bus.nowMilliseconds is a simulated clock that the tests set by hand, and reply due times are
 * computed from it. Fault counters that count frames also count frames whose reply was dropped, as
 * the drop-every test shows.
 */
#include "ChipMap.h"
#include "SimBus.h"

#include <gtest/gtest.h>

namespace quorvel::sim::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Joins the pieces of a split or noisy reply into one stream, so it can be compared with a whole
// five-byte frame.
Bytes Concatenate(const std::vector<Transmission>& out) {
    Bytes all;
    for (const Transmission& t : out)
        all.insert(all.end(), t.bytes.begin(), t.bytes.end());
    return all;
}

// Each reply repeats the sync byte, command and address, and carries the value in byte four. A
// read returns the stored byte (0xFB at GainTrim, address 0x79), while a write echoes and stores
// its value.
TEST(BoardReplies, EchoCommandAndAddressWithTheValueInByteFour) {
    SimBus bus;
    EXPECT_EQ(bus.Exchange(CommandRead, Address::GainTrim, 0x41), (Frame{0xAA, 0x50, 0x79, 0xFB, 0x00}))
        << "a read carries the byte read, whatever slot 2 held";
    EXPECT_EQ(bus.Exchange(CommandWrite, 0x05, 0x33), (Frame{0xAA, 0x51, 0x05, 0x33, 0x00}));
    EXPECT_EQ(bus.chip.Memory().ram[5], 0x33);
    EXPECT_EQ(bus.Exchange(CommandReset, 0x00, 0x00), (Frame{0xAA, 0x52, 0x00, 0x00, 0x00}));
}

struct ResyncCase {
    const char* name;
    Bytes before; // sent ahead of a good read of 0x79
};

class Resync : public ::testing::TestWithParam<ResyncCase> {};

// Each case puts bytes ahead of a good read of 0x79. The board must discard them and give exactly
// one reply, so the garbage produces no reply of its own.
TEST_P(Resync, GarbageBeforeAFrameIsSkipped) {
    SimBus bus;
    Bytes bytes = GetParam().before;
    bytes.insert(bytes.end(), {0xAA, 0x50, 0x79, 0x00, 0x00});
    const auto out = bus.Send(bytes);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].bytes, (Bytes{0xAA, 0x50, 0x79, 0xFB, 0x00}));
}

// The name lambda turns each case's name into the test-name suffix, for example
// Cases/Resync.StraySyncBytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, Resync,
    ::testing::Values(ResyncCase{"NoiseWithoutSync", {0x00, 0x13, 0xFF, 0x50}},
                      ResyncCase{"StraySyncBytes", {0xAA, 0xAA, 0xAA}},
                      ResyncCase{"SyncFollowedByNoCommand", {0x01, 0xAA, 0x07, 0xAA, 0x99, 0x12}},
                      ResyncCase{"FrameWithUnknownCommand", {0xAA, 0x53, 0x10, 0x00, 0x00}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(FrameAssembly, FrameSplitAcrossReadsIsJoined) {
    SimBus bus;
    EXPECT_TRUE(bus.Send({0xAA, 0x50}).empty());
    // The second piece arrives one millisecond before the stale limit, the latest time at which it
    // is still joined to the first.
    bus.nowMilliseconds = FrameAssembler::StalePartialFrameMilliseconds - 1;
    const auto out = bus.Send({0x79, 0x00, 0x00});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].bytes[3], 0xFB);
}

// The partial frame arrives at time 0, so its deadline is exactly the stale limit. If Expire did
// not drop it, the leftover AA 51 05 would join the next bytes into AA 51 05 AA 50, a write of
// 0xAA to address 5, and every later frame would be misaligned.
TEST(FrameAssembly, StalePartialFrameIsDroppedSoTheNextFrameStaysAligned) {
    SimBus bus;
    EXPECT_TRUE(bus.Send({0xAA, 0x51, 0x05}).empty());
    ASSERT_TRUE(bus.board.Deadline().has_value());
    EXPECT_EQ(*bus.board.Deadline(), FrameAssembler::StalePartialFrameMilliseconds);

    bus.nowMilliseconds = FrameAssembler::StalePartialFrameMilliseconds;
    bus.board.Expire(bus.nowMilliseconds);
    EXPECT_FALSE(bus.board.Deadline().has_value());
    const auto out = bus.Send({0xAA, 0x50, 0x79, 0x00, 0x00});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].bytes, (Bytes{0xAA, 0x50, 0x79, 0xFB, 0x00}));
    EXPECT_NE(bus.chip.Memory().ram[5], 0xAA) << "the stale bytes did not become a write";
}

// A write of 0x77 to address 6, then a read of 6, in one Send. The second reply carries 0x77, so
// the frames are carried out in order.
TEST(FrameAssembly, SeveralFramesInOneReadEachGetAReply) {
    SimBus bus;
    const auto out = bus.Send({0xAA, 0x51, 0x06, 0x77, 0x00, 0xAA, 0x50, 0x06, 0x00, 0x00});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].bytes, (Bytes{0xAA, 0x50, 0x06, 0x77, 0x00}));
}

// Sends n reads of 0x79 one frame at a time; entry i is what frame i+1 produced.
std::vector<std::vector<Transmission>> SendReads(SimBus& bus, int n) {
    std::vector<std::vector<Transmission>> all;
    for (int i = 0; i < n; ++i)
        all.push_back(bus.Send({0xAA, 0x50, 0x79, 0x00, 0x00}));
    return all;
}

// The reply to a read of 0x79 on a fresh board with no faults.
const Bytes kGoodReply{0xAA, 0x50, 0x79, 0xFB, 0x00};

// With dropEvery 3, frames 3, 6, 9 and so on lose their reply. Frame 3 is a write and still lands
// in ram[7]. The later SendReads sends frames 4 to 6, so its index 2 is frame six.
TEST(Faults, DropEveryNthReplyButStillCarryOutTheFrame) {
    SimBus bus(1, FaultOptions{.dropEvery = 3});
    const auto replies = SendReads(bus, 2);
    EXPECT_EQ(replies[0].size(), 1u);
    EXPECT_EQ(replies[1].size(), 1u);
    EXPECT_TRUE(bus.Send({0xAA, 0x51, 0x07, 0x42, 0x00}).empty()) << "third frame: no reply";
    EXPECT_EQ(bus.chip.Memory().ram[7], 0x42);
    EXPECT_EQ(SendReads(bus, 3)[2].size(), 0u) << "sixth frame";
}

// Quiet begins with the third frame, which arrives at 100. It lasts 500 ms, so replies return at
// 100 + 500 = 600. While quiet the board does not even carry out writes.
TEST(Faults, AQuietBoardAnswersNothingAndCarriesNothingOutUntilItsTimeIsUp) {
    SimBus bus(1, FaultOptions{.quietAfterFrames = 2, .quietForMilliseconds = 500});
    EXPECT_EQ(SendReads(bus, 2)[1].size(), 1u) << "the first two frames are answered";
    bus.nowMilliseconds = 100;
    EXPECT_TRUE(bus.Send({0xAA, 0x51, 0x07, 0x42, 0x00}).empty()) << "quiet from the third frame on";
    EXPECT_NE(bus.chip.Memory().ram[7], 0x42) << "an unpowered board writes nothing";
    bus.nowMilliseconds = 599;
    EXPECT_TRUE(bus.Send({0xAA, 0x50, 0x79, 0x00, 0x00}).empty());
    bus.nowMilliseconds = 600;
    EXPECT_EQ(bus.Send({0xAA, 0x50, 0x79, 0x00, 0x00}).size(), 1u) << "500 ms after going quiet";

    // With no quietForMilliseconds, the board stays quiet after its first frame even sixty minutes
    // later.
    SimBus forGood(1, FaultOptions{.quietAfterFrames = 1});
    forGood.Send({0xAA, 0x50, 0x79, 0x00, 0x00});
    forGood.nowMilliseconds = Minutes(60);
    EXPECT_TRUE(SendReads(forGood, 1)[0].empty()) << "without a time it stays quiet";
}

// Only frames addressed to dropAddress lose replies, and with dropAddressCount 2 only the first
// two of them do. The read of 0x78 does not use up that count.
TEST(Faults, DropAddressLosesOnlyThatAddresssRepliesAndOnlyAsOftenAsAsked) {
    SimBus bus(1, FaultOptions{.dropAddress = 0x79, .dropAddressCount = 2});
    EXPECT_EQ(bus.Read(0x78), bus.chip.Read(0x78)) << "another address is answered";
    const auto replies = SendReads(bus, 3);
    EXPECT_TRUE(replies[0].empty());
    EXPECT_TRUE(replies[1].empty());
    EXPECT_EQ(replies[2].size(), 1u) << "the third read of 0x79 is answered";

    // With no count, every frame to 0x07 loses its reply, whether read or write, but the write
    // still changes RAM.
    SimBus always(1, FaultOptions{.dropAddress = 0x07});
    EXPECT_TRUE(always.Send({0xAA, 0x51, 0x07, 0x42, 0x00}).empty());
    EXPECT_EQ(always.chip.Memory().ram[7], 0x42) << "the write is carried out all the same";
    EXPECT_TRUE(always.Send({0xAA, 0x50, 0x07, 0x00, 0x00}).empty());
}

// Returns, for each read frame in turn, whether it got no reply. Drops depend only on seed and
// rate, so equal arguments give equal patterns.
std::vector<bool> DropPattern(std::uint32_t seed, double rate, int frames) {
    SimBus bus(seed, FaultOptions{.dropRate = rate});
    std::vector<bool> dropped;
    for (const auto& out : SendReads(bus, frames))
        dropped.push_back(out.empty());
    return dropped;
}

// 2000 frames at 0.25 should give about 500 drops, and 400 to 600 allows for chance. Rates 0.0 and
// 1.0 must be exact.
TEST(Faults, DropRateIsSeededAndNearTheAskedShare) {
    const auto pattern = DropPattern(5, 0.25, 2000);
    const auto drops = std::count(pattern.begin(), pattern.end(), true);
    EXPECT_GT(drops, 400);
    EXPECT_LT(drops, 600);
    EXPECT_EQ(DropPattern(5, 0.25, 2000), pattern) << "same seed, same drops";
    EXPECT_NE(DropPattern(6, 0.25, 2000), pattern);

    const auto none = DropPattern(5, 0.0, 50);
    EXPECT_EQ(std::count(none.begin(), none.end(), true), 0);
    const auto all = DropPattern(5, 1.0, 50);
    EXPECT_EQ(std::count(all.begin(), all.end(), true), 50);
}

// With corruptSyncEvery 2, frames 2 and 4 (odd i) start with 0x55 instead of 0xAA. Their length
// stays five and the other four bytes are unchanged.
TEST(Faults, CorruptSyncReplacesOnlyTheFirstByte) {
    SimBus bus(1, FaultOptions{.corruptSyncEvery = 2});
    const auto replies = SendReads(bus, 4);
    for (int i = 0; i < 4; ++i) {
        const Bytes bytes = Concatenate(replies[i]);
        ASSERT_EQ(bytes.size(), 5u);
        EXPECT_EQ(bytes[0], (i % 2 == 1) ? 0x55 : 0xAA) << "frame " << i + 1;
        EXPECT_TRUE(std::equal(bytes.begin() + 1, bytes.end(), kGoodReply.begin() + 1));
    }
}

// The reply is due at the current time plus the delay: 1000 + 40 = 1040.
TEST(Faults, DelayPutsTheReplyLater) {
    SimBus bus(1, FaultOptions{.delayMilliseconds = 40});
    bus.nowMilliseconds = 1000;
    const auto out = bus.Send({0xAA, 0x50, 0x79, 0x00, 0x00});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].dueMilliseconds, 1040);
    EXPECT_EQ(out[0].bytes, kGoodReply);
}

// Five bytes split into pieces of 2, 2 and 1. The first is due at 100 + 10 = 110, and each later
// piece 15 ms after the one before: 125, then 140.
TEST(Faults, SplitSendsTwoBytePiecesWithGapsAfterAnyDelay) {
    SimBus bus(1, FaultOptions{.delayMilliseconds = 10, .splitGapMilliseconds = 15});
    bus.nowMilliseconds = 100;
    const auto out = bus.Send({0xAA, 0x50, 0x79, 0x00, 0x00});
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].dueMilliseconds, 110);
    EXPECT_EQ(out[1].dueMilliseconds, 125);
    EXPECT_EQ(out[2].dueMilliseconds, 140);
    EXPECT_EQ(out[0].bytes.size(), 2u);
    EXPECT_EQ(Concatenate(out), kGoodReply);
}

// The first reply's pieces are due at 0, 30 and 60. The second frame arrives at 5, but its reply
// must wait until at least 60.
TEST(Faults, RepliesNeverOvertakeEachOther) {
    SimBus bus(1, FaultOptions{.splitGapMilliseconds = 30});
    const auto first = bus.Send({0xAA, 0x50, 0x79, 0x00, 0x00});
    bus.nowMilliseconds = 5; // the next frame comes while the first reply is still going out
    const auto second = bus.Send({0xAA, 0x50, 0x78, 0x00, 0x00});
    EXPECT_GE(second.front().dueMilliseconds, first.back().dueMilliseconds);
}

// With noiseEvery 2, frames at odd i get one to three noise bytes ahead of an intact reply. None
// of them is 0xAA, so a receiver cannot take noise for the start of a frame.
TEST(Faults, NoiseGoesOutBeforeTheReplyAndIsNeverASyncByte) {
    SimBus bus(3, FaultOptions{.noiseEvery = 2});
    const auto replies = SendReads(bus, 40);
    for (int i = 0; i < 40; ++i) {
        const Bytes bytes = Concatenate(replies[i]);
        if (i % 2 == 0) {
            EXPECT_EQ(bytes, kGoodReply);
            continue;
        }
        ASSERT_GE(bytes.size(), 6u);
        ASSERT_LE(bytes.size(), 8u);
        const auto noise = bytes.size() - 5;
        for (std::size_t k = 0; k < noise; ++k)
            EXPECT_NE(bytes[k], 0xAA);
        EXPECT_TRUE(std::equal(bytes.begin() + static_cast<long>(noise), bytes.end(), kGoodReply.begin()));
    }
}

// The second frame is still answered, and then the board vanishes. The later write gets no reply,
// does not change RAM and is not counted in FramesReceived.
TEST(Faults, VanishedBoardAnswersAndCarriesOutNothingMore) {
    SimBus bus(1, FaultOptions{.vanishAfterFrames = 2});
    const auto replies = SendReads(bus, 2);
    EXPECT_EQ(replies[1].size(), 1u);
    EXPECT_TRUE(bus.board.Vanished());
    EXPECT_TRUE(bus.Send({0xAA, 0x51, 0x08, 0x99, 0x00}).empty());
    EXPECT_NE(bus.chip.Memory().ram[8], 0x99);
    EXPECT_EQ(bus.board.FramesReceived(), 2u);
}

// Default FaultOptions: every reply comes whole in one transmission, due at 0 because the clock
// never moves.
TEST(Faults, NoneSetMeansEveryReplyIsClean) {
    SimBus bus;
    for (const auto& out : SendReads(bus, 20)) {
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].bytes, kGoodReply);
        EXPECT_EQ(out[0].dueMilliseconds, 0);
    }
    EXPECT_FALSE(bus.board.Vanished());
}

} // namespace
} // namespace quorvel::sim::test
