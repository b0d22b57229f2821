#pragma once

#include "link/ChipOwner.h"
#include "link/Communication.h"
#include "link/LinkWatch.h"
#include "link/ProgramValues.h"
#include "link/SerialLink.h"
#include "platform/Result.h"
#include "platform/Runtime.h"

#include <cstdint>
#include <functional>
#include <string>

namespace quorvel {

// Opening the port at start-up and the two Options-menu commands that move the link to port 1 or 2.
// The menu item of the port in use is disabled. No window of its own: the menu items are reached
// through `enablePortItems`, so the same switch can serve a program without one.
class PortSwitch {
public:
    struct Services {
        Runtime& runtime;
        SerialLink& comm;
        Communication& link;
        ProgramValues& values;
        ChipOwner& chipOwner;
        // Enables or disables "Use Comm &1" and "Use Comm &2".
        std::function<void(bool useComm1, bool useComm2)> enablePortItems;
        // The ROM ID as read from the board on the new port, valid or not.
        std::function<void(const RomIdReading&)> showRomId;
        // Told the outcome of each write to the settings file.
        std::function<void(const Result&)> settingsWritten = {};
        // Told when the device chosen for a port could not be written to the settings file.
        std::function<void(int portNumber, const std::string& device, const Result&)> portChoiceNotSaved = {};
        // Waits for a device that went away; a switch the user makes ends that wait.
        LinkWatch* linkWatch = nullptr;
        // The port is switched: nothing read through the old one counts as read from the new one.
        std::function<void()> readingsLeftBehind = {};
    };

    explicit PortSwitch(Services services) : m_s(std::move(services)) {}

    // Opens CommPortNumber; on success the item of that port (port 2's for any number but 1) is
    // disabled, on failure both items keep their state and CommOk is False.
    void OpenStartupPort();
    // "Use Comm &1" (1) and "Use Comm &2" (2).
    void UseCommPort(std::int16_t portNumber);
    // The device chosen in "Choose Port" becomes port 1 or 2 in [Ports] of the settings file (the
    // one place the program writes that section), then the switch runs as for the menu item. A
    // choice the file does not take switches nothing: the port would open the device it still names.
    void ChoosePort(std::int16_t portNumber, const std::string& device);

private:
    void MarkPortInUse(std::int16_t portNumber);
    void SwitchTo(std::int16_t portNumber);

    Services m_s;
};

} // namespace quorvel
