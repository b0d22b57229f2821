// Quorvel Monitor: evaluation and monitoring of the Quorvel battery monitor chip.
#include "app/AboutBox.h"
#include "app/AppEnvironment.h"
#include "app/CommandLine.h"
#include "app/Help.h"
#include "app/Main.h"
#include "app/MainWindow.h"
#include "app/Settings.h"
#include "app/SettingsLocation.h"
#include "platform/QtDialogs.h"
#include "platform/QtRuntime.h"
#include "platform/QtSerialPort.h"
#include "platform/StopSignals.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <cstdio>
#include <cstdlib>

namespace {

quorvel::SettingsLocation SettingsLocationOfThisRun(const std::string& folder, const std::string& baseName,
                                                    const std::string& chosenFile) {
    return quorvel::ChooseSettingsLocation(
        {.programFolder = folder,
         .executableBaseName = baseName,
         .chosenFile = chosenFile,
         .configHome = qEnvironmentVariable("XDG_CONFIG_HOME").toStdString(),
         .home = QDir::homePath().toStdString()});
}

std::string ProgramFolder() {
    return QCoreApplication::applicationDirPath().toStdString();
}

std::string ExecutableBaseName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
}

// --help and --version answer without a window system: nothing is shown and no port is opened.
int PrintAndExit(const quorvel::CommandLine& line, int argc, char** argv) {
    QCoreApplication core(argc, argv);
    if (line.version) {
        std::fputs(quorvel::VersionText().c_str(), stdout);
        return EXIT_SUCCESS;
    }
    const std::string folder = ProgramFolder();
    const quorvel::SettingsLocation settings =
        SettingsLocationOfThisRun(folder, ExecutableBaseName(), line.settingsFile);
    std::fputs(quorvel::CommandLineHelpText(settings.file, quorvel::FindHelpFile(folder)).c_str(), stdout);
    return EXIT_SUCCESS;
}

} // namespace

int main(int argc, char** argv) {
    const quorvel::CommandLine line = quorvel::ParseCommandLine(std::vector<std::string>(argv, argv + argc));
    if (!line.error.empty()) {
        std::fputs(quorvel::CommandLineErrorText(line.error).c_str(), stderr);
        return 2;
    }
    if (line.help || line.version)
        return PrintAndExit(line, argc, argv);
    if (!line.settingsFile.empty()) {
        if (const std::string why = quorvel::NotASettingsFile(line.settingsFile); !why.empty()) {
            std::fputs(
                quorvel::CommandLineErrorText(quorvel::NotASettingsFileText(line.settingsFile, why)).c_str(),
                stderr);
            return 2;
        }
    }

    // The toolkit sees its own options only; whatever it leaves over is unknown to both.
    std::vector<std::string> toolkitArguments = line.toolkit;
    std::vector<char*> toolkitArgv;
    toolkitArgv.reserve(toolkitArguments.size() + 1);
    for (std::string& argument : toolkitArguments)
        toolkitArgv.push_back(argument.data());
    toolkitArgv.push_back(nullptr);
    int toolkitArgc = static_cast<int>(toolkitArguments.size());
    QApplication app(toolkitArgc, toolkitArgv.data());
    if (QCoreApplication::arguments().size() > 1) {
        const std::string unknown = QCoreApplication::arguments().at(1).toStdString();
        std::fputs(quorvel::CommandLineErrorText("unknown argument " + unknown).c_str(), stderr);
        return 2;
    }
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/art/icon.svg")));

    const std::string folder = ProgramFolder();
    const std::string baseName = ExecutableBaseName();
    const quorvel::SettingsLocation settings = SettingsLocationOfThisRun(folder, baseName, line.settingsFile);
    quorvel::PrepareSettingsFolder(settings);

    quorvel::QtRuntime runtime;
    quorvel::QtDialogs dialogs;
    quorvel::QtSerialPort port(quorvel::PortsSectionResolver(settings.file));
    quorvel::AppEnvironment env{
        runtime, port, dialogs, folder, baseName, quorvel::Twips::ForPrimaryScreen(),
        // Closing the main window ends the program at once, even from inside a
        // wait; the log file and the settings are already on disk by then.
        [] {
            std::fflush(nullptr);
            std::_Exit(EXIT_SUCCESS);
        },
        quorvel::OpenWithDesktopViewer, settings.file,
        [](const std::vector<std::string>& alsoThese) { return quorvel::ListSerialDevices(alsoThese); }};

    quorvel::AboutBox about(dialogs, env.twips, quorvel::ExecutablePath(folder, baseName));
    quorvel::MainWindow form(env, about);
    dialogs.SetParent(&form);
    // A stop asked by a signal (logout, a service manager, Ctrl+C) ends the program as closing the
    // window does: the log is closed and the port released with its lock.
    const quorvel::StopSignals stopSignals([&form] { form.close(); });
    quorvel::Main(about, form, runtime);
    return QApplication::exec();
}
