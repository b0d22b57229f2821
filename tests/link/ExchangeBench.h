#pragma once

// The two places the exchange engine is tried on: the scripted port on the virtual clock, and the
// simulated board on a real pseudo-terminal with Qt's event loop. Both offer the same board, with
// the same faults, so one suite runs on both.
#include "link/ChipAccess.h"
#include "link/ExchangeEngine.h"
#include "platform/QtRuntime.h"
#include "platform/QtSerialPort.h"
#include "platform/ScriptedPort.h"
#include "platform/VirtualRuntime.h"
#include "support/SimProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel::test {

// Faults of the board, as the simulated board's options name them.
struct BoardFaults {
    int delayMs = 0;           // every reply this long after its frame
    int splitGapMs = 0;        // every reply in two-byte pieces this far apart
    int noiseEvery = 0;        // stray bytes (never the sync byte) before every Nth reply
    int vanishAfterFrames = 0; // the board goes away after answering this many frames
};

class AlwaysScanning final : public ScanState {
public:
    bool ScanChecked() const override { return true; }
};

// Keeps the result of a task once it completes (shared, so that a task that outlives a failed test
// writes nowhere it should not).
template <typename T> QCoro::Task<> Collect(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> into) {
    T result = co_await task;
    *into = std::move(result);
}

class ScriptedBench {
public:
    static constexpr bool RecordsFrames = true;

    explicit ScriptedBench(const BoardFaults& faults) {
        port.SetSendNotifications(true);
        port.SetPortOpen(true);
        const ScriptedPort::Responder board = ScriptedPort::Board(m_memory, 0.002);
        port.SetResponder([this, faults, board](const ScriptedPort::Bytes& frame) {
            std::vector<ScriptedPort::ReplyPiece> reply = board(frame);
            ++m_frames;
            if (reply.empty())
                return reply;
            ScriptedPort::ReplyPiece whole = reply.front();
            whole.afterSeconds += faults.delayMs / 1000.0;
            if (faults.noiseEvery > 0 && m_frames % faults.noiseEvery == 0)
                whole.bytes.insert(whole.bytes.begin(), {0x13, 0x5A});
            if (faults.vanishAfterFrames > 0 && m_frames == faults.vanishAfterFrames)
                runtime.ScheduleAfter(whole.afterSeconds + 0.005, [this] { port.Vanish(); });
            if (faults.vanishAfterFrames > 0 && m_frames > faults.vanishAfterFrames)
                return std::vector<ScriptedPort::ReplyPiece>{};
            if (faults.splitGapMs <= 0)
                return std::vector<ScriptedPort::ReplyPiece>{whole};
            std::vector<ScriptedPort::ReplyPiece> pieces;
            double at = whole.afterSeconds;
            for (std::size_t first = 0; first < whole.bytes.size(); first += 2) {
                const std::size_t last = std::min(whole.bytes.size(), first + 2);
                pieces.push_back(
                    {at, ScriptedPort::Bytes(whole.bytes.begin() + static_cast<std::ptrdiff_t>(first),
                                             whole.bytes.begin() + static_cast<std::ptrdiff_t>(last))});
                at += faults.splitGapMs / 1000.0;
            }
            return pieces;
        });
    }

    bool Ready() const { return port.PortOpen(); }
    double Now() const { return runtime.NowSeconds(); }
    // Lets virtual time pass until `done` holds or `seconds` have passed.
    void RunUntil(const std::function<bool()>& done, double seconds) {
        runtime.ProcessUntil(runtime.NowSeconds() + seconds, done);
    }
    const std::vector<ScriptedPort::SentFrame>& Frames() const { return port.Frames(); }

    VirtualRuntime runtime;
    ScriptedPort port{runtime};

private:
    std::vector<std::uint8_t> m_memory;
    int m_frames = 0;
};

class SimBench {
public:
    static constexpr bool RecordsFrames = false;

    explicit SimBench(const BoardFaults& faults) : sim(Arguments(faults)) {
        port.SetCommPort(1);
        m_opened = sim.Running() && port.SetPortOpen(true).Ok();
    }

    bool Ready() const { return m_opened; }
    double Now() const { return runtime.NowSeconds(); }
    // Runs Qt's event loop (a test may; the engine never does) until `done` holds or `seconds` pass.
    void RunUntil(const std::function<bool()>& done, double seconds) {
        QElapsedTimer clock;
        clock.start();
        QTimer wake; // the loop below sleeps until an event; this one comes at the limit at the latest
        wake.setSingleShot(true);
        wake.start(static_cast<int>(seconds * 1000.0) + 1);
        while (!done() && static_cast<double>(clock.nsecsElapsed()) * 1e-9 < seconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    std::vector<ScriptedPort::SentFrame> Frames() const { return {}; }

    SimProcess sim;
    QtRuntime runtime;
    QtSerialPort port{[this](int) { return sim.Link(); }};

private:
    static QStringList Arguments(const BoardFaults& faults) {
        QStringList arguments;
        const auto add = [&arguments](const char* option, int value) {
            if (value > 0)
                arguments << QString::fromLatin1(option) << QString::number(value);
        };
        add("--delay-ms", faults.delayMs);
        add("--split-gap-ms", faults.splitGapMs);
        add("--noise-every", faults.noiseEvery);
        add("--vanish-after-frames", faults.vanishAfterFrames);
        return arguments;
    }

    bool m_opened = false;
};

} // namespace quorvel::test
