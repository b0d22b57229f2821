#include "link/ExchangeEngine.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quorvel {

namespace {

// A timer counts whole milliseconds; a deadline counts as reached within this much of it, far less
// than one of them.
constexpr double DeadlineTolerance = 1e-6;

// The whole milliseconds a timer runs so that at least `seconds` pass; a reply wait written in
// milliseconds (0.07) is taken as exactly that many, not one more for the float's last digit.
int TimerMilliseconds(double seconds) {
    if (!(seconds > 0.0))
        return 0;
    return std::max(1, static_cast<int>(std::ceil(seconds * 1000.0 - 1e-3)));
}

double Seconds(int milliseconds) {
    return milliseconds / 1000.0;
}

} // namespace

class ExchangeEngine::TurnAwaiter {
public:
    explicit TurnAwaiter(ExchangeEngine& engine) : m_engine(engine) {}
    bool await_ready() noexcept {
        if (m_engine.m_busy)
            return false;
        m_engine.m_busy = true;
        return true;
    }
    void await_suspend(std::coroutine_handle<> waiting) { m_engine.m_queue.push_back(waiting); }
    void await_resume() const noexcept {}

private:
    ExchangeEngine& m_engine;
};

class ExchangeEngine::RunAwaiter {
public:
    RunAwaiter(ExchangeEngine& engine, const ExchangeRequest& request)
        : m_engine(engine), m_request(request) {}
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> waiting) {
        return m_engine.Start(m_request, m_result, waiting);
    }
    ExchangeResult await_resume() { return std::move(m_result); }

private:
    ExchangeEngine& m_engine;
    const ExchangeRequest& m_request;
    ExchangeResult m_result;
};

ExchangeEngine::ExchangeEngine(SerialPort& port, Runtime& runtime, const ProgramValues& values)
    : m_port(port), m_runtime(runtime), m_values(values), m_timer(runtime.CreateTimer()) {
    m_timer->SetOnTick([this] { OnExchangeTimer(); });
    m_port.SetOnComm([this] { OnComm(); });
}

ExchangeEngine::~ExchangeEngine() {
    m_port.SetOnComm(nullptr);
}

bool ExchangeEngine::SetsChipToWork(const std::array<std::uint8_t, 5>& frame) {
    return frame[1] == BoardCommand::Write && StartsChipWork(frame[2], frame[3]);
}

QCoro::Task<ExchangeResult> ExchangeEngine::Exchange(ExchangeRequest request) {
    co_await TurnAwaiter(*this);
    ExchangeResult result = co_await RunAwaiter(*this, request);
    HandOn();
    co_return result;
}

void ExchangeEngine::HandOn() {
    if (m_queue.empty()) {
        m_busy = false;
        return;
    }
    // The port passes straight to the next in line, which sends its frame now.
    const std::coroutine_handle<> next = m_queue.front();
    m_queue.pop_front();
    next.resume();
}

bool ExchangeEngine::Start(const ExchangeRequest& request, ExchangeResult& result,
                           std::coroutine_handle<> waiting) {
    if (request.forgetEarlierReply)
        m_replies.Clear();
    const bool fast = m_values.FastLink;
    m_fillsBeforeFrame = m_replies.Fills();
    // An exchange that ends on the first whole reply must not end on the rest of an earlier one.
    if (fast)
        m_port.Input();
    m_port.SetSThreshold(static_cast<int>(request.frame.size()));
    m_port.SetRThreshold(request.replyLength);
    // A list left over from an earlier exchange must never pass the sync test of this one.
    if (m_replies.Exists() && m_replies.UpperBound() >= 1)
        m_replies.SetElement(1, 0);
    if (request.transmit && m_values.CommOk) {
        // Whatever still waits on the line was sent before this frame; none of it answers it. A
        // frame the port cannot send (closed, vanished) simply gets no reply.
        m_port.DiscardInput();
        (void)m_port.Output({request.frame.begin(), request.frame.end()});
    }
    m_awaitingReply = true;

    const double now = m_runtime.NowSeconds();
    // The board answers a program or transfer command at once, but the chip is still at work; how
    // long it needs is not known here, so it gets the full wait unless the user set a time.
    const float least =
        fast && SetsChipToWork(request.frame) ? m_values.ProgramWait.value_or(m_values.CommDelay) : 0.0f;
    const float timeout = fast ? std::max(m_values.CommDelay, least) : m_values.CommDelay;
    m_leastEnd = now + Seconds(TimerMilliseconds(least));
    m_timeoutEnd = now + Seconds(TimerMilliseconds(timeout));
    m_endsOnReply = fast;
    m_replyLength = request.replyLength;
    m_result = &result;
    m_waiting = waiting;
    if (m_leastEnd > now) {
        m_phase = Phase::LeastWait;
        ArmExchangeTimer(m_leastEnd);
        return true;
    }
    m_phase = Phase::Timeout;
    if (m_timeoutEnd > now) {
        ArmExchangeTimer(m_timeoutEnd);
        return true;
    }
    // No wait at all: the exchange is judged on what is there now.
    m_phase = Phase::Idle;
    Judge(result);
    m_result = nullptr;
    m_waiting = {};
    return false;
}

void ExchangeEngine::ArmExchangeTimer(double deadline) {
    m_armedFor = deadline;
    m_timer->SetEnabled(false);
    m_timer->SetInterval(TimerMilliseconds(deadline - m_runtime.NowSeconds()));
    m_timer->SetEnabled(true);
}

void ExchangeEngine::OnExchangeTimer() {
    if (m_phase == Phase::Idle) {
        m_timer->SetEnabled(false);
        return;
    }
    // Every wait is a minimum: a timer that fires early is armed again for the rest.
    if (m_runtime.NowSeconds() < m_armedFor - DeadlineTolerance) {
        ArmExchangeTimer(m_armedFor);
        return;
    }
    m_timer->SetEnabled(false);
    if (m_phase == Phase::LeastWait && !ReplyIn() && m_timeoutEnd > m_leastEnd) {
        m_phase = Phase::Timeout;
        ArmExchangeTimer(m_timeoutEnd);
        return;
    }
    Finish();
}

void ExchangeEngine::OnComm() {
    m_replies.Clear();
    if (m_port.CommEvent() != CommEvents::Receive)
        return;
    const std::vector<std::uint8_t> bytes = m_port.Input();
    if (!m_awaitingReply) {
        // Whatever the board said before the program spoke to it is not a reply to anything.
        m_port.Input();
        return;
    }
    m_replies.Fill(bytes);
    if (m_phase == Phase::Timeout && m_endsOnReply && ReplyIn())
        Finish();
}

bool ExchangeEngine::ReplyIn() const {
    // Only a list filled since the frame left is its reply; a list left over from an earlier
    // exchange stays until the timeout.
    return m_replies.Fills() != m_fillsBeforeFrame && m_replies.UpperBound() >= m_replyLength;
}

void ExchangeEngine::Finish() {
    m_timer->SetEnabled(false);
    m_phase = Phase::Idle;
    Judge(*m_result);
    m_result = nullptr;
    const std::coroutine_handle<> waiting = std::exchange(m_waiting, {});
    waiting.resume();
}

void ExchangeEngine::Judge(ExchangeResult& result) const {
    result.reply.clear();
    for (int index = 1; index <= m_replies.UpperBound(); ++index)
        result.reply.push_back(static_cast<std::uint8_t>(m_replies.Element(index)));
    result.value.reset();
    if (!m_replies.Exists() || m_replies.Empty()) {
        result.code = ResultCode::NoReply;
        return;
    }
    result.code = m_replies.Element(1) != BoardCommand::SyncByte ? ResultCode::SyncLost : ResultCode::InSync;
    // Only one whole reply carries a value, in its fourth byte. A shorter list holds none; a longer
    // one means other bytes ran into the reply, and its fourth byte may belong to them.
    if (result.code == ResultCode::InSync && m_replies.UpperBound() >= Communication::ValueByte &&
        m_replies.UpperBound() <= m_replyLength)
        result.value = m_replies.Element(Communication::ValueByte);
}

ExchangeEngine::WaitAwaiter ExchangeEngine::Wait(float seconds) {
    return {*this, seconds};
}

ExchangeEngine::WaitSlot& ExchangeEngine::FreeWaitSlot() {
    for (WaitSlot& slot : m_waitSlots) {
        if (!slot.waiting)
            return slot;
    }
    WaitSlot& slot = m_waitSlots.emplace_back();
    slot.timer = m_runtime.CreateTimer();
    slot.timer->SetOnTick([this, &slot] { OnWaitTimer(slot); });
    return slot;
}

void ExchangeEngine::OnWaitTimer(WaitSlot& slot) {
    slot.timer->SetEnabled(false);
    if (!slot.waiting)
        return;
    const double now = m_runtime.NowSeconds();
    if (now < slot.deadline - DeadlineTolerance) {
        slot.timer->SetInterval(TimerMilliseconds(slot.deadline - now));
        slot.timer->SetEnabled(true);
        return;
    }
    const std::coroutine_handle<> waiting = std::exchange(slot.waiting, {});
    waiting.resume();
}

void ExchangeEngine::WaitAwaiter::await_suspend(std::coroutine_handle<> waiting) {
    WaitSlot& slot = m_engine.FreeWaitSlot();
    const int milliseconds = TimerMilliseconds(m_seconds);
    slot.waiting = waiting;
    slot.deadline = m_engine.m_runtime.NowSeconds() + Seconds(milliseconds);
    slot.timer->SetInterval(milliseconds);
    slot.timer->SetEnabled(true);
}

} // namespace quorvel
