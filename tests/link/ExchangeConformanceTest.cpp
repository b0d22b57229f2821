// One suite for the exchange engine, run on the scripted port with the virtual clock and on the
// simulated board over a real pseudo-terminal: replies whole, split, late or behind stray bytes, a
// board that vanishes, queued exchanges, the two reply waits and the least wait of a chip at work.
#include "ExchangeBench.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace quorvel::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Long enough for a busy machine to answer well inside it; an exchange that ends on its reply
// ends far sooner.
constexpr float GenerousWait = 1.0f;

QCoro::Task<bool> Pause(ExchangeEngine& engine, float seconds) {
    co_await engine.Wait(seconds);
    co_return true;
}

// The exchanges that ended, in the order they ended, each with the number the test gave it.
using Ended = std::vector<std::pair<int, ExchangeResult>>;
QCoro::Task<> NoteEnd(QCoro::Task<ExchangeResult> task, int which, std::shared_ptr<Ended> ended) {
    ExchangeResult result = co_await task;
    ended->emplace_back(which, std::move(result));
}

template <typename Bench> class ExchangeConformance : public ::testing::Test {
protected:
    void Build(const BoardFaults& faults, bool fast) {
        chip.reset();
        engine.reset();
        bench = std::make_unique<Bench>(faults);
        // Without an open port every exchange would end with no reply: the tests fail, they do not crash.
        EXPECT_TRUE(bench->Ready()) << "the board's port did not open";
        values = ProgramValues{};
        values.FastLink = fast;
        engine = std::make_unique<ExchangeEngine>(bench->port, bench->runtime, values);
        chip = std::make_unique<ChipAccess>(*engine, scan);
    }

    // Runs `task` to its end and returns its result with the seconds it took.
    template <typename T> std::pair<T, double> Timed(QCoro::Task<T> task) {
        const double start = bench->Now();
        auto result = std::make_shared<std::optional<T>>();
        auto collector = Collect(std::move(task), result);
        bench->RunUntil([result] { return result->has_value(); }, 10.0);
        EXPECT_TRUE(result->has_value()) << "the task never ended";
        return {result->value_or(T{}), bench->Now() - start};
    }
    template <typename T> T Run(QCoro::Task<T> task) { return Timed(std::move(task)).first; }

    // Writes a byte with a wait long enough for any board, so that a test knows what the board holds.
    void Store(int address, int value) {
        const float wait = values.CommDelay;
        values.CommDelay = GenerousWait;
        EXPECT_EQ(Run(chip->WriteByte(address, value)).code, ResultCode::InSync) << "storing " << value;
        values.CommDelay = wait;
    }

    static double Least(float seconds) { return static_cast<double>(seconds) - 1e-5; }

    std::unique_ptr<Bench> bench;
    ProgramValues values;
    AlwaysScanning scan;
    std::unique_ptr<ExchangeEngine> engine;
    std::unique_ptr<ChipAccess> chip;
};

struct BenchNames {
    template <typename T> static std::string GetName(int) {
        return T::RecordsFrames ? "ScriptedPort" : "SimBoardEndToEnd";
    }
};
using Benches = ::testing::Types<ScriptedBench, SimBench>;
TYPED_TEST_SUITE(ExchangeConformance, Benches, BenchNames);

TYPED_TEST(ExchangeConformance, WholeReplyWaitsTheFullCommDelayOrWithTheFastLinkEndsOnTheReply) {
    for (const bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "fast link" : "full wait");
        this->Build({}, fast);
        this->Store(0x01, 0x5C);
        this->values.CommDelay = fast ? GenerousWait : 0.15f;
        const auto [read, took] = this->Timed(this->chip->ReadByte(0x01));
        EXPECT_EQ(read.code, ResultCode::InSync);
        EXPECT_EQ(read.value, 0x5C);
        EXPECT_EQ(read.reply, (Bytes{0xAA, 0x50, 0x01, 0x5C, 0x00}));
        if (fast) {
            EXPECT_LT(took, 0.5);
        } else {
            EXPECT_GE(took, this->Least(0.15f));
        }
    }
}

TYPED_TEST(ExchangeConformance, SplitReplyIsPutTogetherBeforeItIsJudged) {
    for (const bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "fast link" : "full wait");
        this->Build({.splitGapMs = 20}, fast);
        this->Store(0x02, 0x6B);
        this->values.CommDelay = fast ? GenerousWait : 0.2f;
        const auto [read, took] = this->Timed(this->chip->ReadByte(0x02));
        EXPECT_EQ(read.code, ResultCode::InSync);
        EXPECT_EQ(read.value, 0x6B);
        // Three pieces, two gaps: the fast exchange ends on the last piece, not on the first.
        EXPECT_GE(took, fast ? 0.039 : this->Least(0.2f));
        if (fast) {
            EXPECT_LT(took, 0.5);
        }
    }
}

TYPED_TEST(ExchangeConformance, LateReplyIsNoReplyAndDoesNotAnswerTheNextExchange) {
    for (const bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "fast link" : "full wait");
        this->Build({.delayMs = 150}, fast);
        this->Store(0x01, 0x11);
        this->Store(0x02, 0x22);
        this->values.CommDelay = 0.1f;
        const ExchangeResult late = this->Run(this->chip->ReadByte(0x01));
        EXPECT_EQ(late.code, ResultCode::NoReply);
        EXPECT_FALSE(late.value);
        // The late reply lands between the exchanges.
        this->Run(Pause(*this->engine, 0.3f));
        this->values.CommDelay = 0.5f;
        const ExchangeResult next = this->Run(this->chip->ReadByte(0x02));
        EXPECT_EQ(next.code, ResultCode::InSync);
        EXPECT_EQ(next.value, 0x22);
    }
}

TYPED_TEST(ExchangeConformance, StrayBytesBeforeAReplyLoseSyncForThatExchangeOnly) {
    for (const bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "fast link" : "full wait");
        // Stray bytes come before the replies to frames 2, 4, ...
        this->Build({.noiseEvery = 2}, fast);
        this->values.CommDelay = fast ? GenerousWait : 0.15f;
        EXPECT_EQ(this->Run(this->chip->WriteByte(0x01, 0x11)).code, ResultCode::InSync);
        const ExchangeResult noisy = this->Run(this->chip->ReadByte(0x01));
        EXPECT_EQ(noisy.code, ResultCode::SyncLost);
        EXPECT_FALSE(noisy.value);
        const ExchangeResult clean = this->Run(this->chip->ReadByte(0x01));
        EXPECT_EQ(clean.code, ResultCode::InSync);
        EXPECT_EQ(clean.value, 0x11);
        EXPECT_EQ(this->Run(this->chip->WriteByte(0x01, 0x22)).code, ResultCode::SyncLost);
        EXPECT_EQ(this->Run(this->chip->ReadByte(0x01)).value, 0x22);
    }
}

TYPED_TEST(ExchangeConformance, VanishedBoardGivesNoReplyAfterTheWaitToEveryLaterExchange) {
    for (const bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "fast link" : "full wait");
        this->Build({.vanishAfterFrames = 2}, fast);
        this->values.CommDelay = fast ? 0.3f : 0.15f;
        EXPECT_EQ(this->Run(this->chip->WriteByte(0x01, 0x11)).code, ResultCode::InSync);
        EXPECT_EQ(this->Run(this->chip->ReadByte(0x01)).value, 0x11);
        for (int after = 1; after <= 2; ++after) {
            const auto [read, took] = this->Timed(this->chip->ReadByte(0x01));
            EXPECT_EQ(read.code, ResultCode::NoReply) << "exchange " << after << " after the board went";
            EXPECT_GE(took, this->Least(this->values.CommDelay));
        }
    }
}

TYPED_TEST(ExchangeConformance, ExchangesAskedForTogetherRunOneAfterAnotherInOrder) {
    this->Build({}, false);
    this->values.CommDelay = 0.15f;
    auto ended = std::make_shared<Ended>();
    const double start = this->bench->Now();
    // The read is asked for while the write is on the wire, the 'R' while both are.
    auto write = NoteEnd(this->chip->WriteByte(0x03, 0x33), 1, ended);
    auto read = NoteEnd(this->chip->ReadByte(0x03), 2, ended);
    auto command = NoteEnd(this->chip->SendCommandR(), 3, ended);
    this->bench->RunUntil([ended] { return ended->size() == 3; }, 10.0);
    const double took = this->bench->Now() - start;

    ASSERT_EQ(ended->size(), 3u);
    EXPECT_EQ((*ended)[0].first, 1);
    EXPECT_EQ((*ended)[1].first, 2);
    EXPECT_EQ((*ended)[2].first, 3);
    // The read went out only after the write had ended: it finds the byte written.
    EXPECT_EQ((*ended)[1].second.value, 0x33);
    EXPECT_GE(took, 3 * this->Least(0.15f));
    if constexpr (TypeParam::RecordsFrames) {
        const auto& frames = this->bench->Frames();
        ASSERT_EQ(frames.size(), 3u);
        EXPECT_EQ(frames[0].bytes, (Bytes{0xAA, 0x51, 0x03, 0x33, 0x00}));
        EXPECT_EQ(frames[1].bytes, (Bytes{0xAA, 0x50, 0x03, 0x33, 0x00}));
        EXPECT_EQ(frames[2].bytes, (Bytes{0xAA, 0x52, 0x00, 0x00, 0x00}));
        EXPECT_NEAR(frames[1].atSeconds - frames[0].atSeconds, 0.15, 1e-9);
        EXPECT_NEAR(frames[2].atSeconds - frames[1].atSeconds, 0.15, 1e-9);
    }
}

TYPED_TEST(ExchangeConformance, ChipAtWorkIsGivenItsLeastWaitEvenWithTheFastLink) {
    struct Case {
        const char* what;
        bool fast;
        int address;
        std::optional<float> programWait;
        float commDelay;
        double atLeast;
        double below;
    };
    const Case cases[] = {
        {"copy to RAM, own time", true, 0x62, 0.3f, 0.1f, 0.3, 10.0},
        {"copy to RAM, no time set: the full wait", true, 0x62, std::nullopt, 0.25f, 0.25, 10.0},
        {"same value elsewhere ends on its reply", true, 0x01, 0.3f, GenerousWait, 0.0, 0.2},
        {"full wait, no more for the chip", false, 0x62, 0.3f, 0.1f, 0.1, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        this->Build({}, c.fast);
        this->values.CommDelay = c.commDelay;
        this->values.ProgramWait = c.programWait;
        const auto [write, took] =
            this->Timed(this->chip->WriteByte(c.address, ControlCommand::FlashPage0ToRam));
        EXPECT_EQ(write.code, ResultCode::InSync);
        EXPECT_GE(took, c.atLeast - 1e-5);
        EXPECT_LT(took, c.below);
    }
}

TYPED_TEST(ExchangeConformance, WaitPausesOneSequenceWhileOtherExchangesRun) {
    this->Build({}, false);
    this->Store(0x04, 0x44);
    this->values.CommDelay = 0.1f;
    auto paused = std::make_shared<std::optional<bool>>();
    const double start = this->bench->Now();
    auto sequence = Collect(Pause(*this->engine, 0.5f), paused);
    const auto [read, readTook] = this->Timed(this->chip->ReadByte(0x04));
    EXPECT_EQ(read.value, 0x44);
    EXPECT_FALSE(paused->has_value()) << "the wait ended with the exchange";
    this->bench->RunUntil([paused] { return paused->has_value(); }, 10.0);
    EXPECT_TRUE(paused->has_value());
    EXPECT_GE(this->bench->Now() - start, this->Least(0.5f));
    EXPECT_LT(readTook, 0.5);
}

} // namespace
} // namespace quorvel::test
