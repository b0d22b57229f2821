#include "monitor/PollingCycle.h"

#include "link/Communication.h"
#include "link/ProgramValues.h"
#include "monitor/MainReadings.h"
#include "monitor/NumberFormat.h"
#include "monitor/RegisterControls.h"
#include "monitor/RegisterGrid.h"
#include "monitor/RegisterTable.h"
#include "monitor/VoltageConversion.h"
#include "platform/Runtime.h"

#include <QColor>
#include <vector>

namespace quorvel {

namespace {

constexpr const char* Charging = "Charging";
constexpr const char* Discharging = "Discharge";

constexpr int WriteOneByte = 1;

constexpr double MicroVoltHoursPerCount = 3.05; // charge per count across the sense resistor, uVh
constexpr double TimerCountsPerHour = 4096.0;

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
    : m_services(std::move(services)), m_data(data), m_g(g), m_controls(controls), m_readings(readings) {}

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
        ++m_pollStep;
        if (m_pollStep < FirstPollStep || m_pollStep > VoltageStep)
            m_pollStep = FirstPollStep;
        if (m_pollStep == VoltageStep) {
            // The voltage step leaves a queued write for the next tick.
            ReadVoltageStep();
            return;
        }
        ReadStep();
    }
    CarryOutPendingWrite();
}

void PollingCycle::ReadVoltageStep() {
    m_pollStep = 1;
    ++m_cycleCount;
    VoltageReading reading;
    const std::int16_t result =
        ReadVoltage(m_services.link, reading.rawVoltage, reading.offsetVoltage, reading.correctedVoltage,
                    reading.registerText, reading.gainCorrection);
    if (result == ResultCode::InSync) {
        m_data.state.BatRegsText = reading.registerText;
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
    m_prevRow = VoltageStep + 1 - m_pollStep;
    if (m_prevRow > RegisterRowCount)
        m_prevRow = 1;
    SetHighlight(m_prevRow, false);
    const int row = StepRow(m_pollStep);
    SetHighlight(row, true);

    const RegisterRow& reg = RegisterAt(row);
    int value = 0;
    std::int16_t result = ResultCode::InSync;
    switch (reg.read) {
    case RowRead::Byte: {
        // A byte that gets no answer counts as 0.
        int byte = 0;
        result = m_services.link.ReadByte(reg.address, byte);
        if (reg.processing == RowProcessing::TemperatureLow) {
            m_lowByte = byte;
            m_lowByteOk = result == ResultCode::InSync;
        }
        value = byte & reg.valueMask;
        break;
    }
    case RowRead::WordLow: {
        int high = 0;
        int low = 0;
        int word = 0;
        result = m_services.link.ReadWord(reg.address, high, low, word);
        m_lowByte = low;
        m_highByte = high;
        m_wordValue = word;
        m_wordResult = result;
        value = low;
        break;
    }
    case RowRead::WordHigh:
        value = m_highByte;
        result = m_wordResult;
        break;
    }
    ShowResult(reg, value, result);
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
    if (reg.processing == RowProcessing::Bath) {
        m_data.derived.BathReg = static_cast<std::int16_t>(value);
        m_controls.BoldRegisterBits(BathRow, value);
    } else if (reg.processing == RowProcessing::ModeWoe) {
        ProcessModeWoe(value);
    } else if (reg.processing == RowProcessing::Clr) {
        // The CLR byte as read: the data log records it, its bits show pending clears, and the
        // clear controls compose their writes from it.
        m_data.state.ClrReg = static_cast<std::int16_t>(value);
        m_controls.BoldRegisterBits(ClrRow, value);
    }
    Yield();
    ProcessRow(reg, value);
    Yield();
    m_g.SetText(row, GridCol::Hex, HexByte(value));
    m_g.SetText(row, GridCol::Binary, ByteToBinaryText(value));
}

void PollingCycle::SetDirection(bool charging) {
    m_data.derived.IsCharging = charging;
    m_readings.SetDirection(charging ? Charging : Discharging);
}

void PollingCycle::ProcessModeWoe(int value) {
    m_data.state.ModeWoe = static_cast<std::int16_t>(value);
    m_controls.BoldRegisterBits(ModeWoeRow, value);
    m_controls.DisplayWoeMicroVolts(value);
    m_readings.SetStat(!(value & ModeWoeBit::Gpien), (value & ModeWoeBit::Stat) ? "High" : "Low");
    // With both direction bits set the chip is charging; with neither the direction stays.
    if (value & ModeWoeBit::Stc)
        SetDirection(true);
    else if (value & ModeWoeBit::Std)
        SetDirection(false);
}

void PollingCycle::ProcessCounter(const RegisterRow& reg, std::int32_t& stored, bool risingMeansCharging) {
    m_g.SetText(reg.row, GridCol::TotalDec, std::string(reg.logName) + "=" + std::to_string(m_wordValue));
    // In the first cycle the previous values are the start values, so a rise says nothing yet.
    if (m_cycleCount > 0 && m_wordValue > stored)
        SetDirection(risingMeansCharging);
    stored = m_wordValue;
}

void PollingCycle::ProcessRow(const RegisterRow& reg, int value) {
    MonitorState& state = m_data.state;
    DerivedReadings& derived = m_data.derived;
    const double senseResistor = m_services.values.SenseResistor;
    auto toMah = [senseResistor](std::int32_t counts) {
        return static_cast<float>(counts * MicroVoltHoursPerCount / senseResistor / 1000.0);
    };
    auto toHours = [](std::int32_t counts) { return static_cast<float>(counts / TimerCountsPerHour); };

    switch (reg.processing) {
    case RowProcessing::Temperature: {
        if (!m_lowByteOk)
            break;
        state.TemperatureK = static_cast<float>((value * 256 + m_lowByte) / 4.0);
        m_g.SetText(reg.row, GridCol::TotalDec, "K\u00B0=" + SingleText(state.TemperatureK));
        derived.TemperatureC = state.TemperatureK - 273.0f;
        m_readings.SetTemperature(FormatNumber(derived.TemperatureC, "##00.00") + "    \u00B0C");
        break;
    }
    case RowProcessing::Ctc:
        derived.CtcHoursPrev = derived.CtcHours;
        ProcessCounter(reg, state.Ctc, true);
        derived.CtcHours = toHours(state.Ctc);
        break;
    case RowProcessing::Dtc:
        derived.DtcHoursPrev = derived.DtcHours;
        ProcessCounter(reg, state.Dtc, false);
        derived.DtcHours = toHours(state.Dtc);
        break;
    case RowProcessing::Scr:
        m_g.SetText(reg.row, GridCol::TotalDec, std::string(reg.logName) + "=" + std::to_string(m_wordValue));
        state.Scr = m_wordValue;
        break;
    case RowProcessing::Ccr:
        derived.CcrMahPrev = derived.CcrMah;
        ProcessCounter(reg, state.Ccr, true);
        derived.CcrMah = toMah(state.Ccr);
        if (derived.IsCharging)
            UpdateMeters(true);
        break;
    case RowProcessing::Dcr:
        derived.DcrMahPrev = derived.DcrMah;
        ProcessCounter(reg, state.Dcr, false);
        derived.DcrMah = toMah(state.Dcr);
        if (!derived.IsCharging)
            UpdateMeters(false);
        break;
    default:
        break;
    }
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
    PendingWrite& pending = m_data.pending;
    if (!pending.WriteRequested)
        return;
    // The request is taken as a whole before the write waits for its reply: a control may queue the
    // next one meanwhile, and that one must wait for the next tick, not lend this one its fields.
    const PendingWrite request = pending;
    pending.WriteRequested = false;
    if (request.WriteMode == WriteOneByte) {
        m_services.link.WriteByte(request.WriteAddress & 0xFF, request.WriteValue & 0xFF);
        SetHighlight(StepRow(m_pollStep), false);
        if (request.WriteRow >= 0 && request.WriteRow < VoltageStep)
            m_pollStep = request.WriteRow;
    }
    // A clear button stays disabled until its write is done; one clicked during this write waits.
    if (!pending.WriteRequested)
        m_controls.EnableClearButtons();
    Yield();
}

} // namespace quorvel
