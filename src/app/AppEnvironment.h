#pragma once

#include "app/Help.h"
#include "platform/Dialogs.h"
#include "platform/Runtime.h"
#include "platform/SerialDevices.h"
#include "platform/SerialPort.h"
#include "platform/Twips.h"

#include <QDateTime>
#include <functional>
#include <string>

namespace quorvel {

// What the entry point hands the application: the real platform in the program, scripted ones and
// a temporary folder in tests.
struct AppEnvironment {
    Runtime& runtime;
    SerialPort& port;
    Dialogs& dialogs;
    std::string programFolder;      // the executable's folder: help text (and, unless installed, settings)
    std::string executableBaseName; // without folder and extension
    Twips twips;
    // Ends the process at once; everything that must survive has been written before it runs.
    std::function<void()> exitProgram;
    HelpOpener openHelpFile;
    // The settings file chosen at start (see ChooseSettingsLocation); empty for the one in the
    // program's folder.
    std::string settingsFile = {};
    // The serial devices that are there now, for "Choose Port".
    SerialDeviceLister listSerialDevices = {};
    // The wall clock of the data log's dates and times; the system's when empty.
    std::function<QDateTime()> now = {};
};

} // namespace quorvel
