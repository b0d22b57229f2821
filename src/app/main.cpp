// Provisional entry point until the main window lands: opens port 1, wakes the board and shows the ROM ID.
#include "link/Communication.h"
#include "link/FrmComm.h"
#include "platform/QtDialogs.h"
#include "platform/QtRuntime.h"
#include "platform/QtSerialPort.h"

#include <QApplication>
#include <QLabel>

namespace {
// Reports the scan box as unchecked, so Communication runs as it does when scanning is off.
class ScanOff final : public quorvel::ScanState {
public:
    bool ScanChecked() const override { return false; }
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    quorvel::QtRuntime runtime;
    quorvel::QtDialogs dialogs;
    quorvel::QtSerialPort port;
    quorvel::FrmComm comm(port, runtime, dialogs, "Quorvel Monitor");
    quorvel::ProgramValues values;
    ScanOff scan;
    quorvel::Communication link(comm, runtime, values, scan);
    std::int16_t portNumber = 1;
    // The link counts as usable only when port validation returns 0.
    values.CommOk = comm.ValidateCommPort(portNumber) == 0;
    link.SendCommandR();
    link.SendCommandR();
    // The ROM ID is read once, before the event loop starts; the label is the only window.
    QLabel label(QString::fromStdString("ROM ID: " + link.ReadIDRom()));
    label.setWindowTitle("Quorvel Monitor");
    label.show();
    // The program runs until the label's window is closed.
    return app.exec();
}
