#pragma once

#include "link/ProgramValues.h"
#include "logging/SettingsStore.h"
#include "platform/Twips.h"

#include <QDialog>
#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace quorvel {

// "Logging Options": which of the nine readings the data log records and how often. Built from
// LogRegisterList, LogRate and WriteCsv when opened (Load) and discarded when closed. It changes
// nothing itself: after OK, Choice() is what the user chose, for the settings store to apply.
class LogOptionsDialog final : public QDialog {
public:
    explicit LogOptionsDialog(const ProgramValues& values, QWidget* parent = nullptr,
                              const Twips& twips = Twips());

    // Fills the interval list and sets the controls from the current values (runs on construction).
    void Load();
    void CmdOkClick();
    // The choice the controls show.
    LogOptionsChoice Choice() const;
    // Also what Esc and the close box do: nothing is changed or written.
    void CmdCancelClick();
    // At 4000,2000 twips on the screen, modal.
    void ShowForm();

    QCheckBox& chkLog(int index) { return *m_chkLog.at(static_cast<std::size_t>(index)); }
    QComboBox& cboLog() { return *m_cboLog; }
    QCheckBox& chkCsv() { return *m_chkCsv; }

private:
    void SetUpWindow();

    const ProgramValues& m_values;
    Twips m_twips;
    std::array<QCheckBox*, 9> m_chkLog{};
    QComboBox* m_cboLog = nullptr;
    QCheckBox* m_chkCsv = nullptr; // "Also write CSV"
    QPushButton* m_cmdOK = nullptr;
    QPushButton* m_cmdCancel = nullptr;
};

// Opens the "Logging Options" dialog (modal) over `parent`, set from `values`; the choice made with
// OK, nothing after Cancel.
std::optional<LogOptionsChoice> ShowLogOptions(const ProgramValues& values, QWidget* parent);

} // namespace quorvel
