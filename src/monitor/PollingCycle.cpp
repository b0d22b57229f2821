/*
 * Runs the register page's polling tick. Each Tick yields to the event loop, lets the
 * PollingSequence advance a step, reads either the voltage registers or one register row, and
 * passes the outcome to the PollingView and to every ReadingsObserver as a reading taken or
 * missed. After a row step or a tick with scanning off, it carries out a write that a control
 * queued. The shared MonitorData is filled by the sequence, and this class reads its derived
 * values for the view and for GaugeMeters. Link and silence states come from the sequence's record
 * of answered reads and are reported through optional Services callbacks.
 */
#include "monitor/PollingCycle.h"

#include "link/Communication.h"
#include "link/ProgramValues.h"
#include "monitor/NumberFormat.h"
#include "monitor/RegisterReadings.h"
#include "monitor/RegisterTable.h"
#include "platform/Runtime.h"

#include <vector>

namespace quorvel {

namespace {

// Captions for the direction label, chosen by the charging flag of a row update.
constexpr const char* Charging = "Charging";
constexpr const char* Discharging = "Discharge";

} // namespace

// Codes 2, 4 and 8 name bus errors. Any code not listed gives no text, so callers leave the status
// bar unchanged.
std::optional<std::string> ResultStatusText(std::int16_t resultCode) {
    switch (resultCode) {
    case ResultCode::InSync:
        return "Communication Status OK";
    case ResultCode::SyncLost:
        return "ERROR - Sync Byte Lost";
    case 2:
        return "ERROR - I2C";
    case 4:
        return "ERROR - SMB";
    case 8:
        return "ERROR - SWL";
    case ResultCode::NoReply:
        return "RS-232 Communication Lost";
    default:
        return std::nullopt;
    }
}

// m_sequence is declared after m_services, so it is built from the references already held in the
// moved Services.
PollingCycle::PollingCycle(Services services, MonitorData& data, PollingView& view)
    : m_services(std::move(services)), m_data(data), m_view(view),
      m_sequence(m_services.link, data, m_services.values) {}

// Handles pending interface events, so clicks, including ones that queue register writes, are
// handled in the middle of a tick.
void PollingCycle::Yield() {
    m_services.runtime.ProcessPending();
}

void PollingCycle::AddObserver(ReadingsObserver& observer) {
    m_observers.push_back(&observer);
}

// A paused state wins over everything else, and pollingHeld is checked only when it was supplied.
LinkState PollingCycle::CurrentLinkState() const {
    if (!m_services.scanChecked() || (m_services.pollingHeld && m_services.pollingHeld()))
        return LinkState::Paused;
    // With no port open no board could answer: the link is down, whatever the board would say.
    if (!m_services.values.CommOk)
        return LinkState::Down;
    if (m_sequence.Silent())
        return LinkState::Silent;
    return m_sequence.LastReadAnswered() ? LinkState::Up : LinkState::Down;
}

void PollingCycle::Taken(UnitReading reading, double value) {
    for (ReadingsObserver* observer : m_observers)
        observer->ReadingTaken(reading, value);
}

void PollingCycle::Missed(UnitReading reading) {
    for (ReadingsObserver* observer : m_observers)
        observer->ReadingMissed(reading);
}

// Clears the current mark of rows 1 to RegisterRowCount in the grid and greys every reading before
// the observers hear of the misses.
void PollingCycle::MarkEveryReadingNotRead() {
    m_data.state.MarkAllNotRead();
    for (int row = 1; row <= RegisterRowCount; ++row)
        m_view.SetRowCurrent(row, false);
    m_view.ShowWhatIsCurrent(m_data.state);
    for (UnitReading reading : AllUnitReadings)
        Missed(reading);
    // Whoever answers once the device is back is heard afresh; the link's own state says the rest.
    m_sequence.ForgetSilence();
    // Resetting the local flag along with the sequence's silence means that the next NoteSilence
    // starts from a board that is not silent.
    m_silent = false;
}

void PollingCycle::NoteSilence() {
    // silenceChanged fires only when the sequence's silence differs from the last value reported.
    if (m_sequence.Silent() == m_silent)
        return;
    m_silent = m_sequence.Silent();
    if (m_services.silenceChanged)
        m_services.silenceChanged(m_silent);
}

void PollingCycle::ReportFailedRead(const RegisterRow& reg) {
    // Only the readings that rest on the failed register lose their value; a link that is down
    // fails every read in turn, and so leaves a gap in every reading within one cycle.
    for (UnitReading reading : ReadingsOf(reg).Units())
        Missed(reading);
}

// Only the temperature, CCR and DCR rows are reported here; all other rows report nothing to the
// observers.
void PollingCycle::ReportRow(const RegisterRow& reg, const PollingSequence::RowUpdate& update) {
    switch (reg.processing) {
    case RowProcessing::Temperature:
        // TEMPH came in but the TEMPL before it did not: no temperature this cycle.
        if (update.temperature)
            Taken(UnitReading::TemperatureCelsius, m_data.derived.TemperatureC);
        else
            Missed(UnitReading::TemperatureCelsius);
        break;
    case RowProcessing::Ccr:
        Taken(UnitReading::ChargeMilliampHours, m_data.derived.CcrMah);
        break;
    case RowProcessing::Dcr:
        Taken(UnitReading::DischargeMilliampHours, m_data.derived.DcrMah);
        break;
    default:
        break;
    }
}

void PollingCycle::Status(const std::string& text) {
    if (m_services.setStatusText)
        m_services.setStatusText(text);
}

void PollingCycle::Tick() {
    Yield();
    // With scanning off no register is read, and only a queued write is carried out.
    if (m_services.scanChecked()) {
        if (m_sequence.NextStep() == VoltageStep) {
            // The voltage step leaves a queued write for the next tick.
            ReadVoltageStep();
            return;
        }
        ReadStep();
    }
    CarryOutPendingWrite();
}

// A reply that is not InSync leaves the readings of the BATH row missed. The status bar changes
// only on failure, since a good voltage step sets no text.
void PollingCycle::ReadVoltageStep() {
    VoltageReading reading;
    const std::int16_t result = m_sequence.ReadVoltageStep(reading);
    NoteSilence();
    m_view.ShowWhatIsCurrent(m_data.state);
    if (result == ResultCode::InSync) {
        m_view.ShowVoltages(reading);
        Taken(UnitReading::BatteryMillivolts, reading.correctedVoltage);
    } else {
        ReportFailedRead(RegisterAt(BathRow));
        // The voltages keep their last reading; the status bar says why they did not change.
        if (const std::optional<std::string> text = ResultStatusText(result))
            Status(*text);
    }
    Yield();
}

// Rows outside 1 to RegisterRowCount are ignored.
void PollingCycle::SetHighlight(int row, bool on) {
    if (row < 1 || row > RegisterRowCount)
        return;
    m_view.SetRowHighlight(row, on);
}

void PollingCycle::ReadStep() {
    Yield();
    // The highlight moves before the read, so the grid shows the register being read while the
    // reply is awaited with events processed.
    SetHighlight(m_sequence.PreviousRow(), false);
    const int row = StepRow(m_sequence.PollStep());
    SetHighlight(row, true);
    const RegisterRow& reg = RegisterAt(row);
    const PollingSequence::RowReading reading = m_sequence.ReadRow(reg);
    NoteSilence();
    ShowResult(reg, reading.value, reading.result);
    m_view.ShowWhatIsCurrent(m_data.state);
}

// The status text and the row's current mark are set for every result, so a good read also clears
// an earlier error text.
void PollingCycle::ShowResult(const RegisterRow& reg, int value, std::int16_t result) {
    const int row = reg.row;
    if (const std::optional<std::string> text = ResultStatusText(result))
        Status(*text);
    m_view.SetRowCurrent(row, result == ResultCode::InSync);
    if (result != ResultCode::InSync)
        ReportFailedRead(reg);
    // With no reply at all, the row's four value cells are blanked; other failures keep the old
    // texts.
    if (result == ResultCode::NoReply) {
        for (int col : {GridCol::Binary, GridCol::Hex, GridCol::Dec, GridCol::TotalDec})
            m_view.SetCellText(row, col, " ");
        return;
    }
    // After any other failure the row keeps its highlight and its old texts.
    if (result != ResultCode::InSync)
        return;
    Yield();
    // Rows marked decDead show an empty Dec cell.
    m_view.SetCellText(row, GridCol::Dec, reg.decDead ? std::string() : std::to_string(value));
    Yield();
    // The register byte is taken before the bit display and the STAT level are shown, and before
    // TakeRow, so the charging direction it sets is already in place when the counter rows decide
    // on the meters.
    ShowUpdate(reg, m_sequence.TakeRegisterByte(reg, value));
    if (reg.processing == RowProcessing::Bath) {
        m_view.BoldRegisterBits(BathRow, value);
    } else if (reg.processing == RowProcessing::ModeWoe) {
        m_view.BoldRegisterBits(ModeWoeRow, value);
        m_view.DisplayWoeMicroVolts(value);
        // STAT is shown only while the GPIEN bit is clear; its caption follows the STAT bit.
        m_view.SetStat(!(value & ModeWoeBit::Gpien), (value & ModeWoeBit::Stat) ? "High" : "Low");
    } else if (reg.processing == RowProcessing::Clr) {
        m_view.BoldRegisterBits(ClrRow, value);
    }
    Yield();
    const PollingSequence::RowUpdate update = m_sequence.TakeRow(reg, value);
    ReportRow(reg, update);
    ShowUpdate(reg, update);
    Yield();
    m_view.SetCellText(row, GridCol::Hex, HexByte(value));
    m_view.SetCellText(row, GridCol::Binary, ByteToBinaryText(value));
}

// Each field that the update holds drives one view change. It is called twice per good row, once
// for the register byte and once for the row.
void PollingCycle::ShowUpdate(const RegisterRow& reg, const PollingSequence::RowUpdate& update) {
    if (update.total)
        m_view.SetCellText(reg.row, GridCol::TotalDec, *update.total);
    if (update.temperature)
        m_view.SetTemperature(FormatNumber(m_data.derived.TemperatureC, "##00.00") + "    \u00B0C");
    if (update.charging)
        m_view.SetDirection(*update.charging ? Charging : Discharging);
    if (update.meters)
        UpdateMeters(*update.meters);
}

// Copies the derived counters, hours and temperature, together with the program's design capacity
// and operating current, into the meters' inputs. A current is reported only when the meters give
// one.
void PollingCycle::UpdateMeters(bool bIsCharging) {
    const DerivedReadings& d = m_data.derived;
    MeterInputs in;
    in.CcrMah = d.CcrMah;
    in.CcrMahPrev = d.CcrMahPrev;
    in.DcrMah = d.DcrMah;
    in.DcrMahPrev = d.DcrMahPrev;
    in.CtcHours = d.CtcHours;
    in.CtcHoursPrev = d.CtcHoursPrev;
    in.DtcHours = d.DtcHours;
    in.DtcHoursPrev = d.DtcHoursPrev;
    in.TemperatureC = d.TemperatureC;
    in.DesignCapacity = m_services.values.DesignCapacity;
    in.OperateCurrent = m_services.values.OperateCurrent;
    const MeterReadout readout = m_meters.UpdateMeters(in, bIsCharging);
    m_view.ShowMeters(readout);
    Taken(UnitReading::RsocPercent, readout.rsocPercent);
    if (readout.currentMilliamps)
        Taken(UnitReading::CurrentMilliamps, *readout.currentMilliamps);
}

void PollingCycle::CarryOutPendingWrite() {
    // The row is taken before the write, because the write can move the poll step; the highlight
    // then cleared is the one on the row just read.
    const int row = StepRow(m_sequence.PollStep());
    const PollingSequence::QueuedWrite write = m_sequence.CarryOutPendingWrite();
    if (write == PollingSequence::QueuedWrite::None)
        return;
    if (write == PollingSequence::QueuedWrite::Written)
        SetHighlight(row, false);
    // A clear button stays disabled until its write is done; one clicked during this write waits.
    if (!m_data.pending.WriteRequested)
        m_view.EnableClearButtons();
    Yield();
}

} // namespace quorvel
