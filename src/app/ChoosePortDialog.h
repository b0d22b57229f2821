#pragma once

#include "platform/SerialDevices.h"
#include "platform/SerialPort.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace quorvel {

// "Choose Port": the serial devices that are there now, and which program port (1 or 2) the
// chosen one becomes. The dialog only chooses; writing the choice and switching is the caller's.
class ChoosePortDialog final : public QDialog {
public:
    struct Choice {
        int portNumber = 1;
        std::string device;
    };
    // What program port `n` opens today (and where that name came from).
    using CurrentDevice = std::function<PortDevice(int portNumber)>;

    // `portInUse` is preselected (port 1 for any number but 2), and with it the row of its device.
    ChoosePortDialog(SerialDeviceLister lister, CurrentDevice current, int portInUse,
                     QWidget* parent = nullptr);

    // Lists the devices again (the Refresh button), keeping the selected device where it still is.
    void Refresh();
    // The selection as it stands; nothing while no device is selected.
    std::optional<Choice> Selection() const;

    QTableWidget& lstDevices() { return *m_lstDevices; }
    QRadioButton& optPort(int portNumber) { return portNumber == 2 ? *m_optPort2 : *m_optPort1; }
    QPushButton& cmdOK() { return *m_cmdOK; }

    static constexpr int ColumnCount = 6;

private:
    int SelectedPort() const;
    // Selects the row of the device `name` leads to; false when it is not listed.
    bool SelectDevice(const std::string& name);
    void ShowCurrent();
    void UpdateOk();

    SerialDeviceLister m_lister;
    CurrentDevice m_current;
    std::vector<SerialDeviceEntry> m_entries;
    QTableWidget* m_lstDevices = nullptr;
    QRadioButton* m_optPort1 = nullptr;
    QRadioButton* m_optPort2 = nullptr;
    QLabel* m_lblCurrent = nullptr;
    QPushButton* m_cmdOK = nullptr;
};

// Where a port's device name came from, in the words the dialog and the status bar use:
// "[Ports] of FILE" or "the system's usual name for port N".
std::string DeviceNameOrigin(const PortDevice& device, int portNumber);

// Shows the dialog modally; the choice, or nothing when the user cancelled.
std::optional<ChoosePortDialog::Choice> ShowChoosePort(SerialDeviceLister lister,
                                                       ChoosePortDialog::CurrentDevice current, int portInUse,
                                                       QWidget* parent);

} // namespace quorvel
