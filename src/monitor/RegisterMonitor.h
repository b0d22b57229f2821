#pragma once

#include "link/ChipOwner.h"
#include "link/Communication.h"
#include "link/PollingControl.h"
#include "link/ProgramValues.h"
#include "monitor/MonitorState.h"
#include "monitor/ReadingsObserver.h"
#include "platform/Dialogs.h"
#include "platform/Runtime.h"
#include "platform/Twips.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace quorvel {

// What the register page needs from the rest of the program.
struct MonitorServices {
    Runtime& runtime;
    Communication& link;
    // Runs the polling tick on the polling timer, and Sleep as a command.
    ChipOwner& chipOwner;
    Dialogs& dialogs;
    ProgramValues& values;
    std::string applicationTitle;
    // Text of the first status-bar panel (the state of the link).
    std::function<void(const std::string&)> setStatusText;
    // A whole polling cycle brought no good reply (true), or the board answers again (false).
    std::function<void(bool silent)> boardSilenceChanged = {};
};

// The register page and everything that belongs to it: the register grid `g` with the bit boxes,
// toggles, WOE list and clear buttons laid over it (on picRegisters); the readings on the main
// window's surface (battery symbol, voltages with their blocker panels, meters, charge direction,
// temperature); "Sleep" and "Scan"; and the polling cycle that the chip's owner runs on the polling timer.
class RegisterMonitor final : public QObject, public PollingControl {
public:
    // `form` is the main window's surface (client area), `picRegisters` the register page panel.
    RegisterMonitor(MonitorServices services, QWidget* form, QWidget* picRegisters, const Twips& twips);
    ~RegisterMonitor() override;

    // Builds the grid and then lays the non-grid controls over it (once, at start-up).
    void InitRegisterGrid();
    // The light-yellow blocker panels behind the voltage readings (shown at start-up, never hidden).
    void ShowBlockers();
    // The start-up layout of this page's pieces on the main window: value labels without border,
    // battery shapes at 5620,985 twips.
    void ApplyStartupLayout();
    // "Scan", its label and "Sleep" are shown on the register page only.
    void SetScanControlsVisible(bool visible);

    bool ScanChecked() const override;
    void SetScanChecked(bool checked) override;
    Timer& PollingTimer() override;

    const MonitorState& State() const;
    // The serial device went away, or the port was switched: every reading counts as not taken
    // until the tick reads it again, and the observers of the readings hear that each was missed.
    void MarkReadingsNotRead();

    // Beside MonitorState: the derived readings, the queued write and the polling cycle's progress.
    const DerivedReadings& Readings() const;
    const PendingWrite& Pending() const;
    int PollStep() const;
    std::int32_t CycleCount() const;
    // True while a polling tick runs (it may be waiting for a reply, with events processed).
    bool TickRunning() const;

    // Hears each reading the polling cycle takes or misses, in engineering units (not owned).
    void AddReadingsObserver(ReadingsObserver& observer);
    LinkState CurrentLinkState() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorvel
