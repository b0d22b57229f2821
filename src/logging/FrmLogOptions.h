#pragma once

#include "link/ProgramValues.h"
#include "platform/Result.h"
#include "platform/Twips.h"

#include <QDialog>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace quorvel {

// "Logging Options": which of the nine readings the data log records and how often. Built from
// LogRegisterList and LogRate when opened (Load) and discarded when closed; OK stores the choice
// in the program-wide values and in the "Logging" section of the settings file.
class FrmLogOptions final : public QDialog {
public:
    explicit FrmLogOptions(ProgramValues& values, QWidget* parent = nullptr, const Twips& twips = Twips());

    // Fills the interval list and sets the controls from the current values (runs on construction).
    void Load();
    void CmdOkClick();
    // Also what Esc and the close box do: nothing is changed or written.
    void CmdCancelClick();
    // At 4000,2000 twips on the screen, modal.
    void ShowForm();

    // Told the outcome of each write OK makes to the settings file.
    void SetSettingsWritten(std::function<void(const Result&)> settingsWritten) {
        m_settingsWritten = std::move(settingsWritten);
    }

    QCheckBox& chkLog(int index) { return *m_chkLog.at(static_cast<std::size_t>(index)); }
    QComboBox& cboLog() { return *m_cboLog; }
    QCheckBox& chkCsv() { return *m_chkCsv; }

private:
    void SetUpWindow();
    void Written(const Result& result);

    ProgramValues& m_values;
    Twips m_twips;
    std::array<QCheckBox*, 9> m_chkLog{};
    QComboBox* m_cboLog = nullptr;
    QCheckBox* m_chkCsv = nullptr; // "Also write CSV"
    QPushButton* m_cmdOK = nullptr;
    QPushButton* m_cmdCancel = nullptr;
    std::function<void(const Result&)> m_settingsWritten;
};

} // namespace quorvel
