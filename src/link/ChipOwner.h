#pragma once

#include "link/PollingControl.h"
#include "link/ProgramValues.h"
#include "platform/Dialogs.h"
#include "platform/Runtime.h"

#include <functional>
#include <memory>

namespace quorvel {

// The one owner of the chip. Every exchange waits for its reply with events handled, so any handler
// can run inside it; two sequences of exchanges that overlap take each other's replies. So every
// sequence runs through here: the polling tick (with the register write the controls queued), each
// editor command, Sleep and the port switch.
// - A tick starts only while no command holds the chip, and never inside another tick.
// - A command that arrives while a tick runs starts the moment that tick has ended.
// - A command that arrives while another one waits or runs is refused with a beep.
// The owner keeps the polling timer too, so pausing and resuming polling happen here only.
class ChipOwner {
public:
    static constexpr int PollingIntervalMilliseconds = 200;

    // What a command does with the polling timer.
    enum class Polling {
        Paused,    // off while the command runs; on again afterwards exactly when "Scan" is ticked
        Untouched, // left as the command sets it; ticks that fall due while it runs are skipped
    };

    // Why polling runs or not, as the status bar tells the user; the first that holds wins.
    enum class PollingState {
        LinkDown,  // the serial device went away; polling waits for it to come back
        Switching, // the port is being switched
        Command,   // a command holds the chip
        ScanOff,   // "Scan" is not ticked
        Paused,    // the timer is off otherwise: a menu stopped it
        Running,
    };

    ChipOwner(Runtime& runtime, Dialogs& dialogs, const ProgramValues& values, const ScanState& scan);
    ChipOwner(const ChipOwner&) = delete;
    ChipOwner& operator=(const ChipOwner&) = delete;
    ~ChipOwner();

    // The polling timer: each of its ticks runs `tick` when the chip is free.
    Timer& PollingTimer() { return *m_timer; }
    void SetPollingTick(std::function<void()> tick) { m_tick = std::move(tick); }
    // Runs after each tick as a part of it (no command starts before it ends), for chip work that
    // goes along with polling without pausing it.
    void SetAfterTick(std::function<void()> work) { m_afterTick = std::move(work); }

    void PausePolling();
    // On exactly when "Scan" is ticked: how a command hands polling back.
    void ResumePolling();
    // On when "Scan" is ticked, otherwise left as it is: how a menu command or the pointer over the
    // window brings back the polling that an open menu stopped.
    void RestartPollingIfScanning();

    // Runs `command` now, or right after the running tick; false when refused (with a beep)
    // because another command holds the chip.
    bool RunCommand(std::function<void()> command, Polling polling = Polling::Paused);

    bool TickRunning() const { return m_tickRunning; }
    // A command is running, or waiting for the tick to end.
    bool CommandActive() const { return m_command != CommandState::None; }

    // While the link is down no tick runs and nothing turns the polling timer on; once it is up
    // again, whoever brought it back resumes polling.
    void SetLinkDown(bool down);
    bool LinkDown() const { return m_linkDown; }

    PollingState CurrentPollingState() const;
    // Polling is held back on purpose (a command, Scan off, a menu or a dialog, a port switch), not
    // stopped by a device that went away.
    bool PollingHeld() const {
        const PollingState state = CurrentPollingState();
        return state != PollingState::Running && state != PollingState::LinkDown;
    }
    // Called whenever CurrentPollingState may have changed to a new value.
    void SetOnPollingStateChanged(std::function<void()> handler) { m_onStateChanged = std::move(handler); }
    // For changes the owner cannot see itself (PollingSuspended set by the port switch).
    void PollingStateMayHaveChanged();

private:
    enum class CommandState { None, Waiting, Running };

    void OnPollingTimer();
    void Run(const std::function<void()>& command, Polling polling);

    Dialogs& m_dialogs;
    const ProgramValues& m_values;
    const ScanState& m_scan;
    std::unique_ptr<Timer> m_timer;
    std::function<void()> m_tick;
    std::function<void()> m_afterTick;
    bool m_tickRunning = false;
    CommandState m_command = CommandState::None;
    std::function<void()> m_waiting;
    Polling m_waitingPolling = Polling::Paused;
    bool m_linkDown = false;
    std::function<void()> m_onStateChanged;
    PollingState m_reportedState = PollingState::Paused;
};

} // namespace quorvel
