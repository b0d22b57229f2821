#pragma once

#include "monitor/GaugeMeters.h"
#include "monitor/MonitorState.h"
#include "monitor/VoltageConversion.h"

#include <string>

namespace quorvel {

// What the polling cycle shows between its steps: the register grid's rows and cells, the bit
// display and clear buttons, and the readings beside the grid. The register page draws all of it;
// a program with no window keeps these defaults, which show nothing.
class PollingView {
public:
    virtual ~PollingView() = default;

    // The grid: the row the step now reads stands out, and a row's cells take its reading.
    virtual void SetRowHighlight(int /*row*/, bool /*on*/) {}
    virtual void SetCellText(int /*row*/, int /*col*/, const std::string& /*text*/) {}
    // The bit display over the grid, the WOE list and the clear buttons.
    virtual void BoldRegisterBits(int /*row*/, int /*value*/) {}
    virtual void DisplayWoeMicroVolts(int /*registerByte*/) {}
    virtual void EnableClearButtons() {}
    // The readings beside the grid.
    virtual void ShowVoltages(const VoltageReading& /*reading*/) {}
    virtual void ShowMeters(const MeterReadout& /*readout*/) {}
    virtual void SetDirection(const std::string& /*caption*/) {}
    virtual void SetTemperature(const std::string& /*caption*/) {}
    virtual void SetStat(bool /*visible*/, const std::string& /*caption*/) {}
    // What is not current: a grid row whose latest read failed, and the readings beside the grid
    // that the state holds no good read of. Their texts stay; only how they look says so.
    virtual void SetRowCurrent(int /*row*/, bool /*current*/) {}
    virtual void ShowWhatIsCurrent(const MonitorState& /*state*/) {}
};

} // namespace quorvel
