#pragma once

#include "logging/LogFileWriter.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace quorvel {

// Hands the writes of another log writer to a thread of their own, so that a sample never holds
// the window while the disk synchronises it (on a busy disk that can take tens of milliseconds).
// The writes run one after the other in the order they were handed over; the first one that fails
// ends the file: the writes after it are dropped, and the failure is reported once, through the
// handler given to SetOnLateFailure, on the thread that owns this writer. Open and Close run on the
// owner's thread, after every write handed over has finished.
class BackgroundLogFileWriter final : public LogFileWriter {
public:
    // Runs a function on the owner's thread, later, from its event loop; callable from any thread.
    using Post = std::function<void(std::function<void()>)>;

    BackgroundLogFileWriter(std::unique_ptr<LogFileWriter> file, Post post);
    BackgroundLogFileWriter(const BackgroundLogFileWriter&) = delete;
    BackgroundLogFileWriter& operator=(const BackgroundLogFileWriter&) = delete;
    // Finishes the writes handed over, then closes the file.
    ~BackgroundLogFileWriter() override;

    Result Open(const std::string& path) override;
    // Hands the bytes over and returns at once.
    Result Write(std::string_view bytes) override;
    Result Close() override;
    void SetOnLateFailure(std::function<void(const Result&)> handler) override;
    Result Finish() override;

private:
    void Run();

    std::unique_ptr<LogFileWriter> m_file;
    Post m_post;
    std::function<void(const Result&)> m_onLateFailure;
    // Cleared when this writer goes, so that a report still on its way finds no one to tell.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::string> m_pending;
    bool m_writing = false;
    bool m_stopping = false;
    Result m_failure;
    std::thread m_thread;
};

// Posts to the thread of the running Qt application's event loop.
void PostToApplicationThread(std::function<void()> function);

} // namespace quorvel
