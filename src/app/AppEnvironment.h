#pragma once

#include "app/Help.h"
#include "platform/Dialogs.h"
#include "platform/Runtime.h"
#include "platform/SerialDevices.h"
#include "platform/SerialPort.h"
#include "platform/Twips.h"

#include <functional>
#include <string>

namespace quorvel {

// What the entry point hands the application: the real platform in the program, scripted ones and
// a temporary folder in tests.
struct AppEnvironment {
    Runtime& runtime;
    SerialPort& port;
    Dialogs& dialogs;
    std::string programFolder;      // the executable's folder: settings file and help text live here
    std::string executableBaseName; // without folder and extension
    Twips twips;
    // Ends the process at once; everything that must survive has been written before it runs.
    std::function<void()> exitProgram;
    HelpOpener openHelpFile;
    // The serial devices that are there now, for "Choose Port".
    SerialDeviceLister listSerialDevices;
};

} // namespace quorvel
