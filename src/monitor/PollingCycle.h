#pragma once

#include "monitor/GaugeMeters.h"
#include "monitor/MonitorState.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quorvel {

class Communication;
class MainReadings;
class RegisterControls;
class RegisterGrid;
class Runtime;
struct ProgramValues;
struct RegisterRow;

// The text status panel 1 shows for a chip access's result code (none for an unknown code).
std::optional<std::string> ResultStatusText(std::int16_t resultCode);

// The Timer1 tick: one step of the 18-step cycle that keeps the register grid, the bit display,
// the readings and the meters live, and the carrying out of the queued register write.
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
    };

    PollingCycle(Services services, MonitorData& data, RegisterGrid& g, RegisterControls& controls,
                 MainReadings& readings);

    void Tick();

    void UpdateMeters(bool bIsCharging);

    int PollStep() const { return m_pollStep; }
    std::int32_t CycleCount() const { return m_cycleCount; }
    std::int32_t WordValue() const { return m_wordValue; }
    const GaugeMeters& Meters() const { return m_meters; }

private:
    void ReadVoltageStep();
    void ReadStep();
    void ShowResult(const RegisterRow& reg, int value, std::int16_t result);
    void ProcessModeWoe(int value);
    void ProcessRow(const RegisterRow& reg, int value);
    // A counter pair's high-byte row: the total, the direction from its rise, the new value.
    void ProcessCounter(const RegisterRow& reg, std::int32_t& stored, bool risingMeansCharging);
    void CarryOutPendingWrite();
    void SetHighlight(int row, bool on);
    void SetDirection(bool charging);
    void Status(const std::string& text);
    void Yield();

    Services m_services;
    MonitorData& m_data;
    RegisterGrid& m_g;
    RegisterControls& m_controls;
    MainReadings& m_readings;
    GaugeMeters m_meters;

    // Tick state, kept from tick to tick.
    int m_pollStep = 0;
    int m_prevRow = 0;
    std::int32_t m_lowByte = 0;
    std::int32_t m_highByte = 0;
    std::int32_t m_wordValue = 0;
    std::int32_t m_cycleCount = 0;
    // Failed reads never become readings: the display step of a pair reports its word read's
    // result, and the temperature is only worked out when TEMPL was read in this cycle.
    std::int16_t m_wordResult = 0;
    bool m_lowByteOk = false;
};

} // namespace quorvel
