#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quorvel {

// One serial device that is there now, as the port chooser lists it.
struct SerialDeviceEntry {
    // The name to keep in the settings: the stable /dev/serial/by-id name where one leads to the
    // device (it survives plugging the adapter into another socket), else the name it was found by.
    std::string path;
    // Every name that leads to this device (kernel name, by-id names, names from the settings).
    std::vector<std::string> aliases;
    std::string description;
    std::string manufacturer;
    std::string serialNumber;
    bool mayOpen = false; // this user may read and write it
};

// Lists the devices present now. `alsoThese` are names the settings use (a link to a
// pseudo-terminal, say) that the system's own list does not show; those that are there are added.
using SerialDeviceLister =
    std::function<std::vector<SerialDeviceEntry>(const std::vector<std::string>& alsoThese)>;

// The system's serial ports (USB adapters, modems, onboard ports that have hardware behind them),
// each under its by-id name from `byIdFolder` where there is one, and the present ones of
// `alsoThese`; sorted by name.
std::vector<SerialDeviceEntry> ListSerialDevices(const std::vector<std::string>& alsoThese,
                                                 const std::string& byIdFolder = "/dev/serial/by-id");

} // namespace quorvel
