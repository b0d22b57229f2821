/*
 * Runs log writes on one worker thread. Write queues the bytes under the mutex and signals. Run
 * takes one item at a time and writes it with the mutex released. Finish waits until the queue is
 * empty and no write is in flight. Open, Close and the destructor call Finish first, so they never
 * use the file while the worker does.
 */
#include "logging/BackgroundLogFileWriter.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace quorvel {

void PostToApplicationThread(std::function<void()> function) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(function), Qt::QueuedConnection);
}

BackgroundLogFileWriter::BackgroundLogFileWriter(std::unique_ptr<LogFileWriter> file, Post post)
    : m_file(std::move(file)), m_post(std::move(post)), m_thread([this] { Run(); }) {}

BackgroundLogFileWriter::~BackgroundLogFileWriter() {
    *m_alive = false;
    Finish();
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
    m_file->Close();
}

Result BackgroundLogFileWriter::Open(const std::string& path) {
    Finish();
    std::lock_guard lock(m_mutex);
    m_failure = {};
    return m_file->Open(path);
}

Result BackgroundLogFileWriter::Write(std::string_view bytes) {
    {
        std::lock_guard lock(m_mutex);
        // After a write has failed, later bytes are dropped, yet Write returns the same default
        // Result as on success; the failure comes out through Finish or the late-failure handler.
        if (!m_failure.Ok())
            return {};
        m_pending.emplace_back(bytes);
    }
    m_changed.notify_all();
    return {};
}

Result BackgroundLogFileWriter::Close() {
    Finish();
    return m_file->Close();
}

void BackgroundLogFileWriter::SetOnLateFailure(std::function<void(const Result&)> handler) {
    std::lock_guard lock(m_mutex);
    m_onLateFailure = std::move(handler);
}

Result BackgroundLogFileWriter::Finish() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_pending.empty() && !m_writing; });
    return m_failure;
}

void BackgroundLogFileWriter::Run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
        // The queue can only be empty here when stopping was asked, so the worker exits only once
        // nothing is left to write.
        if (m_pending.empty())
            return;
        const std::string bytes = std::move(m_pending.front());
        m_pending.pop_front();
        m_writing = true;
        // The mutex is released during the disk write so that Write can keep queueing; m_writing
        // keeps Finish waiting meanwhile.
        lock.unlock();
        const Result result = m_file->Write(bytes);
        lock.lock();
        m_writing = false;
        if (!result.Ok() && m_failure.Ok()) {
            // The file ends with the last whole line before the failure; nothing follows it.
            m_failure = result;
            m_pending.clear();
            if (m_post) {
                m_post([alive = m_alive, handler = m_onLateFailure, result] {
                    if (*alive && handler)
                        handler(result);
                });
            }
        }
        m_changed.notify_all();
    }
}

} // namespace quorvel
