#pragma once

#include "monitor/MonitorState.h"
#include "monitor/RegisterTable.h"
#include "monitor/VoltageConversion.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quorvel {

class Communication;
struct ProgramValues;

// The chip's side of the polling cycle, with no window: which step comes next, the frames each step
// sends, the register write the controls queued, and the readings made of the replies (MonitorState
// and the readings derived from it). The register page shows what it reports between its steps; the
// chip's owner decides when a step may run.
class PollingSequence {
public:
    PollingSequence(Communication& link, MonitorData& data, const ProgramValues& values);

    // Moves the cycle on: 2, 3, ..., 17, then 18 (the voltage step), then 2 again.
    int NextStep();
    // The grid row whose highlight the step now due removes: the row of the step before.
    int PreviousRow() const;

    struct RowReading {
        int value;
        std::int16_t result;
    };
    // The step's own chip access: one byte, a whole pair (a pair's high-byte row only shows the pair
    // its low-byte row read, with that read's result).
    RowReading ReadRow(const RegisterRow& reg);
    // Step 18 ends the cycle: BATH, BATL and the gain trim. Only a reading of three good replies
    // becomes BatRegsText.
    std::int16_t ReadVoltageStep(VoltageReading& reading);

    // What a good reading of a row changes beyond the row's own three cells.
    struct RowUpdate {
        std::optional<std::string> total; // the "Total Dec" cell
        std::optional<bool> charging;     // the direction, when this reading decided it
        std::optional<bool> meters;       // bring the meters up to date for this side
        bool temperature = false;         // TemperatureK and TemperatureC are new
    };
    // The bytes whose bits the page shows: BATH, MODE/WOE and CLR.
    RowUpdate TakeRegisterByte(const RegisterRow& reg, int value);
    // The temperature from TEMPH and the TEMPL before it; the counters from their pairs.
    RowUpdate TakeRow(const RegisterRow& reg, int value);

    // At the end of a tick: the register write a control queued, after which the cycle goes on by
    // re-reading that register. A request of a kind the tick does not write is taken all the same.
    enum class QueuedWrite { None, Written, Dropped };
    QueuedWrite CarryOutPendingWrite();

    // Whether the last chip access of the cycle got a good reply (none yet counts as no).
    bool LastReadAnswered() const { return m_lastReadAnswered; }
    // A whole cycle of steps, one after the other, brought no good reply: the board does not answer.
    bool Silent() const { return m_unansweredSteps >= StepsPerCycle; }
    // The device went away: what the board did before says nothing about the one that comes back.
    void ForgetSilence() { m_unansweredSteps = 0; }

    int PollStep() const { return m_pollStep; }
    std::int32_t CycleCount() const { return m_cycleCount; }
    std::int32_t WordValue() const { return m_wordValue; }

    static constexpr int StepsPerCycle = VoltageStep - FirstPollStep + 1;

private:
    // A step's result: a failed read leaves the readings its register feeds without a value.
    void NoteResult(const RegisterRow& reg, std::int16_t result);
    // A counter pair's high-byte row: the total, the direction from its rise, the new value.
    void TakeCounter(const RegisterRow& reg, std::int32_t& stored, bool risingMeansCharging,
                     RowUpdate& update);

    Communication& m_link;
    MonitorData& m_data;
    const ProgramValues& m_values;

    int m_pollStep = 0;
    std::int32_t m_lowByte = 0;
    std::int32_t m_highByte = 0;
    std::int32_t m_wordValue = 0;
    std::int32_t m_cycleCount = 0;
    // Failed reads never become readings: the display step of a pair reports its word read's
    // result, and the temperature is only worked out when TEMPL was read in this cycle.
    std::int16_t m_wordResult = 0;
    bool m_lowByteOk = false;
    bool m_lastReadAnswered = false;
    int m_unansweredSteps = 0; // steps since the last good reply
};

} // namespace quorvel
