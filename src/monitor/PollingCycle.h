#pragma once

#include "monitor/GaugeMeters.h"
#include "monitor/MonitorState.h"
#include "monitor/PollingSequence.h"
#include "monitor/PollingView.h"
#include "monitor/ReadingsObserver.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

class Communication;
class Runtime;
struct ProgramValues;
struct RegisterRow;

// The text status panel 1 shows for a chip access's result code (none for an unknown code).
std::optional<std::string> ResultStatusText(std::int16_t resultCode);

// The polling timer's tick on the register page: one step of the 18-step cycle (the chip's side of it is the
// PollingSequence) shown in the register grid, the bit display, the readings and the meters, or,
// with no window, shown nowhere.
// The tick yields to the user interface at fixed points and waits for every reply with events
// processed, so clicks are handled in the middle of it; the chip's owner runs it only while no
// other sequence holds the chip and holds back every command until it has finished.
class PollingCycle {
public:
    struct Services {
        Runtime& runtime;
        Communication& link;
        ProgramValues& values;
        std::function<void(const std::string&)> setStatusText;
        std::function<bool()> scanChecked;
        // True while something holds polling back on purpose: a menu, a dialog, a command.
        std::function<bool()> pollingHeld = {};
        // The board stopped answering for a whole cycle (true), or answers again (false).
        std::function<void(bool silent)> silenceChanged = {};
    };

    PollingCycle(Services services, MonitorData& data, PollingView& view);

    void Tick();

    void UpdateMeters(bool bIsCharging);

    // Hears every reading the cycle takes or misses, in engineering units; not owned.
    void AddObserver(ReadingsObserver& observer);
    // The device went away: polling stops at once, before a cycle of failed reads has told the
    // observers, so they hear here that every reading is missed and no line joins the readings
    // from before and after the outage. Every reading counts as not read until it is read again.
    void MarkEveryReadingNotRead();
    LinkState CurrentLinkState() const;

    int PollStep() const { return m_sequence.PollStep(); }
    std::int32_t CycleCount() const { return m_sequence.CycleCount(); }
    std::int32_t WordValue() const { return m_sequence.WordValue(); }
    const GaugeMeters& Meters() const { return m_meters; }

private:
    void ReadVoltageStep();
    void ReadStep();
    void ShowResult(const RegisterRow& reg, int value, std::int16_t result);
    void ShowUpdate(const RegisterRow& reg, const PollingSequence::RowUpdate& update);
    void CarryOutPendingWrite();
    void SetHighlight(int row, bool on);
    void Status(const std::string& text);
    // Tells of a change between a board that answers and one that does not, before the step's
    // status text.
    void NoteSilence();
    void Yield();
    void Taken(UnitReading reading, double value);
    void Missed(UnitReading reading);
    // The readings a failed read of `reg` leaves without a value.
    void ReportFailedRead(const RegisterRow& reg);
    // The readings a good row gave: the temperature, the charge and discharge counters.
    void ReportRow(const RegisterRow& reg, const PollingSequence::RowUpdate& update);

    Services m_services;
    MonitorData& m_data;
    PollingView& m_view;
    GaugeMeters m_meters;
    PollingSequence m_sequence;
    std::vector<ReadingsObserver*> m_observers;
    bool m_silent = false;
};

} // namespace quorvel
