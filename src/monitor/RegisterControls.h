#pragma once

#include "monitor/MonitorState.h"
#include "platform/Twips.h"

#include <QFont>
#include <QObject>
#include <array>

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace quorvel {

class BitBox;
class RegisterGrid;

// The controls laid over the register grid: the bit boxes of BATH, MODE/WOE and CLR, the GPIEN and
// STAT toggles, the WOE threshold list and the clear buttons. None of them touches the chip: a
// change fills the single PendingWrite slot and the next polling tick writes it and re-reads the
// register. The tick in turn sets the toggles and the list to match the chip, under
// UpdatingControls, so that those programmatic changes queue nothing.
class RegisterControls {
public:
    RegisterControls(QWidget* picRegisters, const Twips& twips, MonitorData& data);

    // Places every control over its cell (positions from the grid's cell geometry) and fills the list.
    void InitNonGridObjects(const RegisterGrid& grid, int gridLeftTwips, int gridTopTwips);
    // The STAT level label on the main window, shown only while GPIEN is off.
    void SetStatLabel(QLabel* lblStat) { m_lblStat = lblStat; }

    // Row 1 shows the BATH bits, row 13 the MODE/WOE bits (and sets the toggles), row 14 the CLR
    // bits; any other row changes nothing. A set bit shows bold.
    void BoldRegisterBits(int iRow, int iData);
    // Selects the WOE list entry of the byte's WOE code (bits 1-3); code 0 leaves the list as it is.
    void DisplayWoeMicroVolts(int iRegisterByte);
    void EnableClearButtons();

    // The Click handling of each control (user actions and programmatic changes alike).
    void OnWoeClick(int listIndex);
    void OnGpienClick(bool checked);
    void OnStatClick(bool checked);
    void OnClrClick(int index);
    void OnClrAllClick();

    std::array<BitBox*, 8> txtBitHVltg{};
    std::array<BitBox*, 16> txtBitBold{};
    QPushButton* chkGPIEN = nullptr;
    QPushButton* chkStat = nullptr;
    QComboBox* cboWOE = nullptr;
    std::array<QPushButton*, 5> cmdClr{};
    QPushButton* cmdClrAll = nullptr;

private:
    void MakeBitBoxes();
    void MakeToggles();
    void MakeWoeList();
    void MakeClearButtons();
    void Queue(int address, int value, int writeRow);
    void SetCaptionBold(QPushButton* toggle, bool bold);

    QObject m_context; // the connections of the controls end with this object
    QWidget* m_panel;
    Twips m_twips;
    MonitorData& m_data;
    QLabel* m_lblStat = nullptr;
    QFont m_toggleFont;
};

} // namespace quorvel
