// Draws the README's picture of the Choose Port dialog: a USB adapter under its stable name, an
// onboard port this account may not open, and the simulated board named in the settings.
//   build/bin/dialog_pictures docs/choose-port.png
#include "app/ChoosePortDialog.h"

#include <QApplication>
#include <QTableWidget>
#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: dialog_pictures FILE.png\n");
        return 2;
    }
    using quorvel::SerialDeviceEntry;
    const std::string adapter = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    std::vector<SerialDeviceEntry> devices{
        {adapter, {"/dev/ttyUSB0", adapter}, "FT232R USB UART", "FTDI", "A50285BI", true},
        {"/dev/ttyS0", {"/dev/ttyS0"}, "", "", "", false},
        {"/home/lab/quorvel-sim-link", {"/home/lab/quorvel-sim-link"}, "", "", "", true},
    };
    const std::string settings = "/home/lab/.config/quorvel/QUORVEL.ini";
    quorvel::ChoosePortDialog dialog([&](const std::vector<std::string>&) { return devices; },
                                     [&](int portNumber) {
                                         return portNumber == 1 ? quorvel::PortDevice(adapter, settings)
                                                                : quorvel::PortDevice("/dev/ttyS1");
                                     },
                                     1);
    dialog.resize(dialog.sizeHint().expandedTo(QSize(900, 0)));
    dialog.lstDevices().resizeColumnsToContents();
    dialog.show();
    app.processEvents();
    if (!dialog.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "could not save %s\n", argv[1]);
        return 1;
    }
    return 0;
}
