/*
 * Carries out the chip's side of the polling cycle. NextStep advances a step counter through
 * FirstPollStep to VoltageStep and wraps it, ReadRow does one byte or word read, and
 * TakeRegisterByte and TakeRow turn the value into MonitorState and DerivedReadings, returning a
 * RowUpdate that tells the caller what to show. A word register is read once, on its low-byte row,
 * and its high-byte row reuses the stored bytes and result. The temperature's low byte is kept for
 * the TEMPH row. Every read records whether it was answered and counts unanswered steps, and the
 * voltage step sets the step back to 1 and counts one more cycle.
 */
#include "monitor/PollingSequence.h"

#include "link/Communication.h"
#include "link/ProgramValues.h"
#include "monitor/NumberFormat.h"
#include "monitor/ReadingUnits.h"
#include "monitor/RegisterReadings.h"

namespace quorvel {

namespace {

constexpr int WriteOneByte = 1;

} // namespace

PollingSequence::PollingSequence(Communication& link, MonitorData& data, const ProgramValues& values)
    : m_link(link), m_data(data), m_values(values) {}

// Any step outside FirstPollStep to VoltageStep, as after the voltage step, wraps to
// FirstPollStep.
int PollingSequence::NextStep() {
    ++m_pollStep;
    if (m_pollStep < FirstPollStep || m_pollStep > VoltageStep)
        m_pollStep = FirstPollStep;
    return m_pollStep;
}

// Rows run down as the step rises: the row is VoltageStep + 1 minus the step, and a result beyond
// RegisterRowCount is taken as row 1.
int PollingSequence::PreviousRow() const {
    const int row = VoltageStep + 1 - m_pollStep;
    return row > RegisterRowCount ? 1 : row;
}

// A good reply resets the unanswered count. A failed one marks the register's logged reading as
// failed; a register with no logged reading only moves the counters.
void PollingSequence::NoteResult(const RegisterRow& reg, std::int16_t result) {
    m_lastReadAnswered = result == ResultCode::InSync;
    m_unansweredSteps = m_lastReadAnswered ? 0 : m_unansweredSteps + 1;
    if (!m_lastReadAnswered)
        if (const std::optional<Reading> reading = ReadingsOf(reg).logged)
            m_data.state.Failed(*reading);
}

PollingSequence::RowReading PollingSequence::ReadRow(const RegisterRow& reg) {
    switch (reg.read) {
    case RowRead::Byte: {
        // A byte that gets no good reply counts as 0.
        int byte = 0;
        const std::int16_t result = m_link.ReadByte(reg.address, byte);
        NoteResult(reg, result);
        // Only the TEMPL row keeps its byte and result; the TEMPH row in TakeRow builds the
        // temperature only when that read succeeded.
        if (reg.processing == RowProcessing::TemperatureLow) {
            m_lowByte = byte;
            m_lowByteOk = result == ResultCode::InSync;
        }
        return {byte & reg.valueMask, result};
    }
    case RowRead::WordLow: {
        int high = 0;
        int low = 0;
        int word = 0;
        m_wordResult = m_link.ReadWord(reg.address, high, low, word);
        NoteResult(reg, m_wordResult);
        // The bytes and the word are stored even on failure; the word also feeds TakeCounter and
        // the shown totals.
        m_lowByte = low;
        m_highByte = high;
        m_wordValue = word;
        return {low, m_wordResult};
    }
    case RowRead::WordHigh:
        break;
    }
    // The step shows the word its low-byte row read; it counts as one more step with that result.
    NoteResult(reg, m_wordResult);
    return {m_highByte, m_wordResult};
}

// Setting the step to 1 and counting the cycle makes the next NextStep wrap to the start.
// TakeCounter ignores counter rises until this step has run once.
std::int16_t PollingSequence::ReadVoltageStep(VoltageReading& reading) {
    m_pollStep = 1;
    ++m_cycleCount;
    const std::int16_t result =
        ReadVoltage(m_link, reading.rawVoltage, reading.offsetVoltage, reading.correctedVoltage,
                    reading.registerText, reading.gainCorrection);
    m_lastReadAnswered = result == ResultCode::InSync;
    m_unansweredSteps = m_lastReadAnswered ? 0 : m_unansweredSteps + 1;
    if (result == ResultCode::InSync) {
        m_data.state.BatRegsText = reading.registerText;
        m_data.state.Taken(Reading::Bat);
        m_data.derived.CorrectedVoltage = reading.correctedVoltage;
    } else {
        m_data.state.Failed(Reading::Bat);
    }
    return result;
}

// IsCharging changes only when a direction bit decides it; with neither bit set, both the flag and
// the update are left alone.
PollingSequence::RowUpdate PollingSequence::TakeRegisterByte(const RegisterRow& reg, int value) {
    RowUpdate update;
    switch (reg.processing) {
    case RowProcessing::Bath:
        m_data.derived.BathReg = static_cast<std::int16_t>(value);
        break;
    case RowProcessing::ModeWoe:
        m_data.state.ModeWoe = static_cast<std::int16_t>(value);
        m_data.state.Taken(Reading::ModeWoe);
        // With both direction bits set the chip is charging; with neither the direction stays.
        if (value & ModeWoeBit::Stc)
            update.charging = true;
        else if (value & ModeWoeBit::Std)
            update.charging = false;
        break;
    case RowProcessing::Clr:
        // The CLR byte as read: the data log records it, its bits show pending clears, and the
        // clear controls compose their writes from it.
        m_data.state.ClrReg = static_cast<std::int16_t>(value);
        m_data.state.Taken(Reading::Clr);
        break;
    default:
        break;
    }
    if (update.charging)
        m_data.derived.IsCharging = *update.charging;
    return update;
}

// A rise counts only after the first voltage step: with stored 100, a new word of 120 and a cycle
// count of 1, the direction becomes risingMeansCharging. A fall or an equal value leaves the
// direction as it was.
void PollingSequence::TakeCounter(const RegisterRow& reg, std::int32_t& stored, bool risingMeansCharging,
                                  RowUpdate& update) {
    update.total = std::string(reg.logName) + "=" + std::to_string(m_wordValue);
    // In the first cycle the previous values are the start values, so a rise says nothing yet.
    if (m_cycleCount > 0 && m_wordValue > stored) {
        update.charging = risingMeansCharging;
        m_data.derived.IsCharging = risingMeansCharging;
    }
    stored = m_wordValue;
}

PollingSequence::RowUpdate PollingSequence::TakeRow(const RegisterRow& reg, int value) {
    MonitorState& state = m_data.state;
    DerivedReadings& derived = m_data.derived;
    const float senseResistor = m_values.SenseResistor;
    auto toMah = [senseResistor](std::int32_t counts) {
        return CountsToMilliampHours(counts, senseResistor);
    };

    RowUpdate update;
    switch (reg.processing) {
    case RowProcessing::Temperature:
        // With a failed TEMPL read the update stays empty, so the caller reports the temperature
        // as missed and leaves it unchanged.
        if (!m_lowByteOk)
            break;
        // TEMPH is the high byte and the kept TEMPL byte the low one of the 16-bit count.
        state.TemperatureK = TemperatureCountToKelvin(value * 256 + m_lowByte);
        derived.TemperatureC = KelvinToCelsius(state.TemperatureK);
        state.Taken(Reading::Temperature);
        update.total = "K\u00B0=" + SingleText(state.TemperatureK);
        update.temperature = true;
        break;
    case RowProcessing::Ctc:
        derived.CtcHoursPrev = derived.CtcHours;
        TakeCounter(reg, state.Ctc, true, update);
        state.Taken(Reading::Ctc);
        derived.CtcHours = CountsToHours(state.Ctc);
        break;
    case RowProcessing::Dtc:
        derived.DtcHoursPrev = derived.DtcHours;
        TakeCounter(reg, state.Dtc, false, update);
        state.Taken(Reading::Dtc);
        derived.DtcHours = CountsToHours(state.Dtc);
        break;
    case RowProcessing::Scr:
        update.total = std::string(reg.logName) + "=" + std::to_string(m_wordValue);
        state.Scr = m_wordValue;
        state.Taken(Reading::Scr);
        break;
    case RowProcessing::Ccr:
        derived.CcrMahPrev = derived.CcrMah;
        TakeCounter(reg, state.Ccr, true, update);
        state.Taken(Reading::Ccr);
        derived.CcrMah = toMah(state.Ccr);
        // The meters are refreshed from CCR only while charging and from DCR only while
        // discharging; update.meters carries the direction that UpdateMeters receives.
        if (derived.IsCharging)
            update.meters = true;
        break;
    case RowProcessing::Dcr:
        derived.DcrMahPrev = derived.DcrMah;
        TakeCounter(reg, state.Dcr, false, update);
        state.Taken(Reading::Dcr);
        derived.DcrMah = toMah(state.Dcr);
        if (!derived.IsCharging)
            update.meters = false;
        break;
    default:
        break;
    }
    return update;
}

PollingSequence::QueuedWrite PollingSequence::CarryOutPendingWrite() {
    PendingWrite& pending = m_data.pending;
    if (!pending.WriteRequested)
        return QueuedWrite::None;
    // The request is taken as a whole before the write waits for its reply: a control may queue the
    // next one meanwhile, and that one must wait for the next tick, not lend this one its fields.
    const PendingWrite request = pending;
    pending.WriteRequested = false;
    // A request that is not a one-byte write is cleared without any write.
    if (request.WriteMode != WriteOneByte)
        return QueuedWrite::Dropped;
    m_link.WriteByte(request.WriteAddress & 0xFF, request.WriteValue & 0xFF);
    // A WriteRow from 0 to below VoltageStep sets the step, so the next NextStep reads step
    // WriteRow + 1 again.
    if (request.WriteRow >= 0 && request.WriteRow < VoltageStep)
        m_pollStep = request.WriteRow;
    return QueuedWrite::Written;
}

} // namespace quorvel
