#pragma once

#include "platform/Twips.h"

#include <QColor>
#include <QFont>
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

namespace quorvel {

class ClickLabel;
class ShapeWidget;
struct MeterReadout;
struct VoltageReading;

// The register page's readings on the main window's surface: the battery symbol with the RSOC bar
// and the STAT level, the voltage readings on their light-yellow blocker panels, the meter group
// beneath those panels, the charge direction, the temperature line, and "Sleep" and "Scan".
// Positions are the layout's, in twips; where a substitute font needs more room than the layout
// gives, a label grows rather than cut its text.
class MainReadings {
public:
    MainReadings(QWidget* form, const Twips& twips);

    void ShowBlockers();
    void ApplyStartupLayout();
    void SetScanControlsVisible(bool visible);

    void ShowVoltages(const VoltageReading& reading);
    void ShowMeters(const MeterReadout& readout);
    void SetDirection(const std::string& caption);
    void SetTemperature(const std::string& caption);
    void SetStat(bool visible, const std::string& caption);
    // Greys the values that are not current (texts unchanged): the four voltages, the temperature,
    // and the meters, which work from the counters (and, for one of them, the temperature).
    void ShowCurrent(bool voltages, bool temperature, bool counters);

    // The RSOC bar as last set, in twips.
    float RsocBarTopTwips() const { return m_barTopTwips; }
    float RsocBarHeightTwips() const { return m_barHeightTwips; }

    ShapeWidget* shpBattBkgnd = nullptr;
    ShapeWidget* shpRSOC = nullptr;
    QLabel* lblStat = nullptr;
    std::array<ShapeWidget*, 3> shpBlocker{};
    std::array<QLabel*, 7> lblGeneric{}; // 1..6 belong to this page; 0 ("ROM ID:") to the shell
    QLabel* lblRawVltg = nullptr;
    QLabel* lblOfstVltg = nullptr;
    QLabel* lblCorrFactor = nullptr;
    QLabel* lblVltg = nullptr;
    std::array<QLabel*, 4> lblVoltUnit{}; // the "mV" beside each voltage value
    std::array<QLabel*, 8> lblMeterLabel{};
    std::array<QLabel*, 8> lblMeter{}; // there is no lblMeter(3)
    QLabel* lblDirection = nullptr;    // lblextra(2): "Charging" / "Discharge"
    QLabel* lblTemperature = nullptr;
    QPushButton* cmdSleep = nullptr;
    QCheckBox* chkScan = nullptr;
    ClickLabel* lblScan = nullptr;

private:
    void MarkCurrent(QLabel* label, bool current);
    void MakeSleepAndScan(const QFont& plain, const QFont& big);
    void StackInOrder();

    QWidget* m_form;
    Twips m_twips;
    float m_barTopTwips = 0;
    float m_barHeightTwips = 0;
    QFont m_temperatureFont;
    std::unordered_map<QLabel*, QColor> m_currentText; // each label's text colour while current
};

} // namespace quorvel
