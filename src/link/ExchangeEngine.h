#pragma once

#include "link/Communication.h"
#include "link/ProgramValues.h"
#include "link/ReplyList.h"
#include "platform/Runtime.h"
#include "platform/SerialPort.h"

#include <QCoro/QCoroTask>
#include <array>
#include <coroutine>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

// One exchange as it goes on the wire.
struct ExchangeRequest {
    std::array<std::uint8_t, 5> frame{};
    int replyLength = Communication::ReplySize;
    // False: the frame is held back (nothing leaves the PC), and the wait still runs.
    bool transmit = true;
    // A read forgets whatever an earlier exchange left in the reply list before its frame leaves;
    // a write does not, so a leftover list (marked out of sync) answers a write that gets no reply.
    bool forgetEarlierReply = false;
};

// How an exchange ended, as a value.
struct ExchangeResult {
    std::int16_t code = ResultCode::NoReply;
    // The reply list as it stood when the wait ended (what the last receive notification brought).
    std::vector<std::uint8_t> reply;
    // The byte a read takes: the fourth of exactly one whole reply in sync; none otherwise.
    std::optional<int> value;
};

// Runs the exchanges with the board on one port, one at a time and in the order they were asked
// for, without ever handling events itself: an exchange sends its frame and suspends the coroutine
// that awaits it; the port's receive notification and the engine's timer decide when it ends and
// resume that coroutine. The runtime is used only for its clock and its timers.
//
// The wait of an exchange: the full CommDelay, after which whatever arrived is judged; with the fast
// link until the whole reply is in, CommDelay being the timeout. A write to the control register
// that sets the chip to work (programming a byte, the copies between flash page 0 and RAM) is given
// at least ProgramWait (CommDelay when unset) even with the fast link: the board answers at once,
// but the chip cannot take the next frame before it is done.
//
// The engine takes the port's receive notification for itself; nothing else may listen to it while
// the engine lives. Tasks awaiting the engine must be kept until they complete, and the engine must
// outlive them.
class ExchangeEngine {
public:
    ExchangeEngine(SerialPort& port, Runtime& runtime, const ProgramValues& values);
    ExchangeEngine(const ExchangeEngine&) = delete;
    ExchangeEngine& operator=(const ExchangeEngine&) = delete;
    ~ExchangeEngine();

    // Queues one exchange; it starts once every exchange asked for before it has ended.
    QCoro::Task<ExchangeResult> Exchange(ExchangeRequest request);

    class WaitAwaiter;
    // `co_await engine.Wait(seconds)` resumes the sequence once the time has passed (at once for
    // zero or less). It holds nothing: exchanges of others may run meanwhile.
    WaitAwaiter Wait(float seconds);

    // An exchange is on the wire or waiting for its turn.
    bool Busy() const { return m_busy; }
    // The control register write that leaves the chip at work for a while.
    static bool SetsChipToWork(const std::array<std::uint8_t, 5>& frame);

private:
    class TurnAwaiter;
    class RunAwaiter;
    struct WaitSlot {
        std::unique_ptr<Timer> timer;
        double deadline = 0.0;
        std::coroutine_handle<> waiting;
    };
    enum class Phase { Idle, LeastWait, Timeout };

    // Sends the frame and arms the wait; false when the wait is nothing and the result is ready.
    bool Start(const ExchangeRequest& request, ExchangeResult& result, std::coroutine_handle<> waiting);
    void HandOn();
    void OnComm();
    void OnExchangeTimer();
    void ArmExchangeTimer(double deadline);
    bool ReplyIn() const;
    void Finish();
    void Judge(ExchangeResult& result) const;
    WaitSlot& FreeWaitSlot();
    void OnWaitTimer(WaitSlot& slot);

    SerialPort& m_port;
    Runtime& m_runtime;
    const ProgramValues& m_values;
    ReplyList m_replies;
    // False until the first frame: what the board says before it is spoken to answers nothing.
    bool m_awaitingReply = false;

    bool m_busy = false;
    std::deque<std::coroutine_handle<>> m_queue;

    // The exchange in flight.
    Phase m_phase = Phase::Idle;
    bool m_endsOnReply = false;
    int m_replyLength = Communication::ReplySize;
    std::uint64_t m_fillsBeforeFrame = 0;
    double m_leastEnd = 0.0;
    double m_timeoutEnd = 0.0;
    double m_armedFor = 0.0;
    ExchangeResult* m_result = nullptr;
    std::coroutine_handle<> m_waiting;
    std::unique_ptr<Timer> m_timer;

    // Timers of the waits between exchanges, kept for reuse: a timer is never destroyed while its
    // tick resumes the coroutine that waited on it.
    std::deque<WaitSlot> m_waitSlots;
};

class ExchangeEngine::WaitAwaiter {
public:
    WaitAwaiter(ExchangeEngine& engine, float seconds) : m_engine(engine), m_seconds(seconds) {}
    bool await_ready() const noexcept { return !(m_seconds > 0.0f); }
    void await_suspend(std::coroutine_handle<> waiting);
    void await_resume() const noexcept {}

private:
    ExchangeEngine& m_engine;
    float m_seconds;
};

} // namespace quorvel
