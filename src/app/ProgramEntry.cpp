// Quorvel Monitor: evaluation and monitoring of the Quorvel battery monitor chip.
#include "app/AboutBox.h"
#include "app/AppEnvironment.h"
#include "app/Help.h"
#include "app/Main.h"
#include "app/MainWindow.h"
#include "app/Settings.h"
#include "platform/QtDialogs.h"
#include "platform/QtRuntime.h"
#include "platform/QtSerialPort.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/art/icon.svg")));

    const std::string folder = QCoreApplication::applicationDirPath().toStdString();
    const std::string baseName =
        QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();

    quorvel::QtRuntime runtime;
    quorvel::QtDialogs dialogs;
    quorvel::QtSerialPort port(quorvel::PortsSectionResolver(quorvel::SettingsFileName(folder, baseName)));
    quorvel::AppEnvironment env{
        runtime, port, dialogs, folder, baseName, quorvel::Twips::ForPrimaryScreen(),
        // Closing the main window ends the program at once, even from inside a
        // wait; the log file and the settings are already on disk by then.
        [] {
            std::fflush(nullptr);
            std::_Exit(EXIT_SUCCESS);
        },
        quorvel::OpenWithDesktopViewer,
        [](const std::vector<std::string>& alsoThese) { return quorvel::ListSerialDevices(alsoThese); }};

    quorvel::FrmAbout about(dialogs, env.twips, quorvel::ExecutablePath(folder, baseName));
    quorvel::Form2 form(env, about);
    dialogs.SetParent(&form);
    quorvel::Main(about, form, runtime);
    return QApplication::exec();
}
