#include "monitor/PollingCycle.h"

#include "link/Communication.h"
#include "link/ProgramValues.h"
#include "monitor/MainReadings.h"
#include "monitor/NumberFormat.h"
#include "monitor/RegisterControls.h"
#include "monitor/RegisterGrid.h"
#include "monitor/RegisterTable.h"
#include "platform/Runtime.h"

#include <QColor>
#include <vector>

namespace quorvel {

namespace {

constexpr const char* Charging = "Charging";
constexpr const char* Discharging = "Discharge";

const QColor Highlight(255, 255, 0);
const QColor Plain(255, 255, 255);

} // namespace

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

PollingCycle::PollingCycle(Services services, MonitorData& data, RegisterGrid& g, RegisterControls& controls,
                           MainReadings& readings)
    : m_services(std::move(services)), m_data(data), m_g(g), m_controls(controls), m_readings(readings),
      m_sequence(m_services.link, data, m_services.values) {}

void PollingCycle::Yield() {
    m_services.runtime.ProcessPending();
}

void PollingCycle::Status(const std::string& text) {
    if (m_services.setStatusText)
        m_services.setStatusText(text);
}

void PollingCycle::Tick() {
    Yield();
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

void PollingCycle::ReadVoltageStep() {
    VoltageReading reading;
    const std::int16_t result = m_sequence.ReadVoltageStep(reading);
    if (result == ResultCode::InSync) {
        m_readings.ShowVoltages(reading);
    } else if (const std::optional<std::string> text = ResultStatusText(result)) {
        // The voltages keep their last reading; the status bar says why they did not change.
        Status(*text);
    }
    Yield();
}

void PollingCycle::SetHighlight(int row, bool on) {
    if (row < 1 || row > RegisterRowCount)
        return;
    for (int col : {GridCol::Binary, GridCol::Hex, GridCol::Dec})
        m_g.SetCellBackColor(row, col, on ? Highlight : Plain);
}

void PollingCycle::ReadStep() {
    Yield();
    SetHighlight(m_sequence.PreviousRow(), false);
    const int row = StepRow(m_sequence.PollStep());
    SetHighlight(row, true);
    const RegisterRow& reg = RegisterAt(row);
    const PollingSequence::RowReading reading = m_sequence.ReadRow(reg);
    ShowResult(reg, reading.value, reading.result);
}

void PollingCycle::ShowResult(const RegisterRow& reg, int value, std::int16_t result) {
    const int row = reg.row;
    if (const std::optional<std::string> text = ResultStatusText(result))
        Status(*text);
    if (result == ResultCode::NoReply) {
        for (int col : {GridCol::Binary, GridCol::Hex, GridCol::Dec, GridCol::TotalDec})
            m_g.SetText(row, col, " ");
        return;
    }
    // After any other failure the row keeps its highlight and its old texts.
    if (result != ResultCode::InSync)
        return;
    Yield();
    m_g.SetText(row, GridCol::Dec, reg.decDead ? std::string() : std::to_string(value));
    Yield();
    ShowUpdate(reg, m_sequence.TakeRegisterByte(reg, value));
    if (reg.processing == RowProcessing::Bath) {
        m_controls.BoldRegisterBits(BathRow, value);
    } else if (reg.processing == RowProcessing::ModeWoe) {
        m_controls.BoldRegisterBits(ModeWoeRow, value);
        m_controls.DisplayWoeMicroVolts(value);
        m_readings.SetStat(!(value & ModeWoeBit::Gpien), (value & ModeWoeBit::Stat) ? "High" : "Low");
    } else if (reg.processing == RowProcessing::Clr) {
        m_controls.BoldRegisterBits(ClrRow, value);
    }
    Yield();
    ShowUpdate(reg, m_sequence.TakeRow(reg, value));
    Yield();
    m_g.SetText(row, GridCol::Hex, HexByte(value));
    m_g.SetText(row, GridCol::Binary, ByteToBinaryText(value));
}

void PollingCycle::ShowUpdate(const RegisterRow& reg, const PollingSequence::RowUpdate& update) {
    if (update.total)
        m_g.SetText(reg.row, GridCol::TotalDec, *update.total);
    if (update.temperature)
        m_readings.SetTemperature(FormatNumber(m_data.derived.TemperatureC, "##00.00") + "    \u00B0C");
    if (update.charging)
        m_readings.SetDirection(*update.charging ? Charging : Discharging);
    if (update.meters)
        UpdateMeters(*update.meters);
}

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
    m_readings.ShowMeters(m_meters.UpdateMeters(in, bIsCharging));
}

void PollingCycle::CarryOutPendingWrite() {
    const int row = StepRow(m_sequence.PollStep());
    const PollingSequence::QueuedWrite write = m_sequence.CarryOutPendingWrite();
    if (write == PollingSequence::QueuedWrite::None)
        return;
    if (write == PollingSequence::QueuedWrite::Written)
        SetHighlight(row, false);
    // A clear button stays disabled until its write is done; one clicked during this write waits.
    if (!m_data.pending.WriteRequested)
        m_controls.EnableClearButtons();
    Yield();
}

} // namespace quorvel
