#include "logging/BackgroundLogFileWriter.h"

#include "DataLogFixture.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace quorvel::test {
namespace {

using namespace std::chrono_literals;

// A log file that records its writes and can hold them up, as a disk busy synchronising would.
class HeldWriter final : public LogFileWriter {
public:
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        bool held = false;
        int failWriteNumber = 0;
        std::vector<std::string> writes;
        std::vector<std::thread::id> threads;
        bool closed = false;
    };
    explicit HeldWriter(Shared& shared) : m_shared(shared) {}

    Result Open(const std::string&) override { return {}; }
    Result Write(std::string_view bytes) override {
        std::unique_lock lock(m_shared.mutex);
        m_shared.changed.wait(lock, [this] { return !m_shared.held; });
        m_shared.writes.emplace_back(bytes);
        m_shared.threads.push_back(std::this_thread::get_id());
        m_shared.changed.notify_all();
        if (static_cast<int>(m_shared.writes.size()) == m_shared.failWriteNumber)
            return {ENOSPC, std::strerror(ENOSPC)};
        return {};
    }
    Result Close() override {
        std::lock_guard lock(m_shared.mutex);
        m_shared.closed = true;
        return {};
    }

private:
    Shared& m_shared;
};

// Functions posted to the owner's thread, run when the test says so.
class PostedQueue {
public:
    BackgroundLogFileWriter::Post Post() {
        return [this](std::function<void()> function) {
            std::lock_guard lock(m_mutex);
            m_functions.push_back(std::move(function));
            m_changed.notify_all();
        };
    }
    // Waits (a few seconds at most) for `count` functions, then runs them all.
    std::size_t RunWhenPosted(std::size_t count) {
        std::vector<std::function<void()>> functions;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait_for(lock, 5s, [&] { return m_functions.size() >= count; });
            functions.swap(m_functions);
        }
        for (auto& function : functions)
            function();
        return functions.size();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::function<void()>> m_functions;
};

TEST(BackgroundLogFileWriterTest, WritesReturnAtOnceAndReachTheFileInOrderOnAnotherThread) {
    HeldWriter::Shared shared;
    PostedQueue posted;
    BackgroundLogFileWriter writer(std::make_unique<HeldWriter>(shared), posted.Post());
    ASSERT_TRUE(writer.Open("log").Ok());
    {
        std::lock_guard lock(shared.mutex);
        shared.held = true;
    }
    // The disk holds the first line; the window's thread is free all the same.
    for (const char* line : {"header\r\n", "1\r\n", "2\r\n", "3\r\n"})
        EXPECT_TRUE(writer.Write(line).Ok());
    {
        std::lock_guard lock(shared.mutex);
        EXPECT_TRUE(shared.writes.empty());
        shared.held = false;
    }
    shared.changed.notify_all();
    EXPECT_TRUE(writer.Finish().Ok());
    EXPECT_EQ(shared.writes, (std::vector<std::string>{"header\r\n", "1\r\n", "2\r\n", "3\r\n"}));
    for (const std::thread::id id : shared.threads)
        EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_TRUE(writer.Close().Ok());
    EXPECT_TRUE(shared.closed);
    EXPECT_EQ(posted.RunWhenPosted(0), 0u);
}

TEST(BackgroundLogFileWriterTest, FirstFailureEndsTheFileAndIsReportedOnce) {
    HeldWriter::Shared shared;
    shared.failWriteNumber = 2;
    PostedQueue posted;
    std::vector<Result> reported;
    {
        BackgroundLogFileWriter writer(std::make_unique<HeldWriter>(shared), posted.Post());
        writer.SetOnLateFailure([&](const Result& failure) { reported.push_back(failure); });
        ASSERT_TRUE(writer.Open("log").Ok());
        for (const char* line : {"header\r\n", "1\r\n", "2\r\n"})
            writer.Write(line);
        EXPECT_EQ(writer.Finish().number, ENOSPC);
        EXPECT_TRUE(writer.Write("3\r\n").Ok());
        EXPECT_EQ(writer.Finish().number, ENOSPC);
        EXPECT_EQ(shared.writes, (std::vector<std::string>{"header\r\n", "1\r\n"}));
        // Reported on the owner's thread, when its event loop gets to it.
        EXPECT_TRUE(reported.empty());
        EXPECT_EQ(posted.RunWhenPosted(1), 1u);
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0].description, std::strerror(ENOSPC));
    }

    // A report that arrives after its writer is gone finds no one to tell.
    shared.writes.clear();
    {
        BackgroundLogFileWriter writer(std::make_unique<HeldWriter>(shared), posted.Post());
        writer.SetOnLateFailure([&](const Result& failure) { reported.push_back(failure); });
        writer.Write("header\r\n");
        writer.Write("1\r\n");
        EXPECT_EQ(writer.Finish().number, ENOSPC);
    }
    EXPECT_EQ(posted.RunWhenPosted(1), 1u);
    EXPECT_EQ(reported.size(), 1u);
}

// The data log over the background writer reports a failed sample as it reports one written on
// the window's thread.
class BackgroundDataLogTest : public DataLogFixture {
protected:
    void UseFailingFile(int failWriteNumber) {
        auto file = std::make_unique<FailingWriter>();
        file->failWriteNumber = failWriteNumber;
        nextWriter = std::make_unique<BackgroundLogFileWriter>(std::move(file), posted.Post());
    }
    std::string HeaderAndFirstSample() const {
        return Header("12/11/2024 3:04:05 PM", AllNine) + "1       \t3:04:15 PM \t10         \t" +
               AllNineValues + "\r\n";
    }
    PostedQueue posted;
};

TEST_F(BackgroundDataLogTest, SampleFailingLaterIsReportedAndEndsTheLog) {
    UseFailingFile(3); // the header, sample 1, then sample 2 fails
    polling.SetScanChecked(true);
    StartLog("day.LOG", At(15, 4, 5));
    TickAt(At(15, 4, 15));
    TickAt(At(15, 4, 25));
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_EQ(posted.RunWhenPosted(1), 1u);

    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, "Error Logging Data: No space left on device");
    EXPECT_EQ(dialogs.Messages()[0].title, "Quorvel System Error");
    EXPECT_FALSE(log.Logging());
    EXPECT_EQ(windowCaption, "Quorvel Monitor");
    EXPECT_EQ(menuCaption, "Start Data &Log");
    EXPECT_FALSE(log.TmrLogging().Enabled());
    EXPECT_EQ(ReadFile(Path("day.LOG")), HeaderAndFirstSample());
}

TEST_F(BackgroundDataLogTest, SampleFailingJustBeforeCloseIsReportedAsAFailedSample) {
    UseFailingFile(3);
    StartLog("day.LOG", At(15, 4, 5));
    TickAt(At(15, 4, 15));
    TickAt(At(15, 4, 25));
    log.MnuLogClick(); // before the report of sample 2 came through

    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, "Error Logging Data: No space left on device");
    EXPECT_FALSE(log.Logging());
    EXPECT_EQ(menuCaption, "Start Data &Log");
    // The report still on its way finds the log ended and says nothing more.
    posted.RunWhenPosted(1);
    EXPECT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(ReadFile(Path("day.LOG")), HeaderAndFirstSample());
}

TEST_F(BackgroundDataLogTest, HeaderThatCannotBeWrittenIsAnOpeningError) {
    UseFailingFile(1);
    StartLog("day.LOG", At(15, 4, 5));
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, "Error Opening Log File: No space left on device");
    EXPECT_FALSE(log.Logging());
}

} // namespace
} // namespace quorvel::test
