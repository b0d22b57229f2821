/*
 * Builds the port chooser's list by merging three sources under each device's canonical path: the
 * system's own port list with its descriptive fields, the settings names that lead to a character
 * device, and the links in the by-id folder. The pass order matters. A settings name only becomes
 * the entry's path when no earlier pass set one. A by-id name always replaces the path, but only
 * for devices the first two passes found. Each entry finally gets its canonical name as an alias
 * and an access check, and the list is sorted by path.
 */
#include "platform/SerialDevices.h"

#include <QSerialPortInfo>
#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

namespace {

namespace fs = std::filesystem;

// Empty on any failure (missing file, dangling link); every caller skips empty results.
std::string Canonical(const std::string& path) {
    std::error_code error;
    const fs::path canonical = fs::canonical(path, error);
    return error ? std::string() : canonical.string();
}

bool IsCharacterDevice(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

void AddAlias(SerialDeviceEntry& entry, const std::string& name) {
    if (std::find(entry.aliases.begin(), entry.aliases.end(), name) == entry.aliases.end())
        entry.aliases.push_back(name);
}

// Device (canonical) to its by-id names, in name order so the choice is the same on every listing.
std::map<std::string, std::vector<std::string>> ByIdNames(const std::string& folder) {
    std::map<std::string, std::vector<std::string>> names;
    std::error_code error;
    // The error_code form leaves a missing folder as an empty loop instead of an exception, so the
    // listing still works when no adapter is plugged in.
    for (const fs::directory_entry& link : fs::directory_iterator(folder, error)) {
        const std::string target = Canonical(link.path().string());
        if (!target.empty())
            names[target].push_back(link.path().string());
    }
    for (auto& [device, list] : names)
        std::sort(list.begin(), list.end());
    return names;
}

} // namespace

std::vector<SerialDeviceEntry> ListSerialDevices(const std::vector<std::string>& alsoThese,
                                                 const std::string& byIdFolder) {
    // Keyed by the device itself, so every name of one device lands in one entry.
    std::map<std::string, SerialDeviceEntry> byDevice;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        const std::string name = info.systemLocation().toStdString();
        const std::string device = Canonical(name);
        if (device.empty())
            continue;
        SerialDeviceEntry& entry = byDevice[device];
        entry.path = name;
        AddAlias(entry, name);
        entry.description = info.description().toStdString();
        entry.manufacturer = info.manufacturer().toStdString();
        entry.serialNumber = info.serialNumber().toStdString();
    }
    for (const std::string& name : alsoThese) {
        const std::string device = Canonical(name);
        // Settings names may lead to a directory or a regular file; only character devices are
        // listed.
        if (device.empty() || !IsCharacterDevice(device))
            continue;
        SerialDeviceEntry& entry = byDevice[device];
        // A device the system already listed keeps its path; for example, a settings link to
        // /dev/ttyUSB0 is only added as an alias.
        if (entry.path.empty()) {
            entry.path = name;
            if (device.starts_with("/dev/pts/"))
                entry.description = "Pseudo-terminal";
        }
        AddAlias(entry, name);
    }
    for (const auto& [device, names] : ByIdNames(byIdFolder)) {
        const auto found = byDevice.find(device);
        if (found == byDevice.end())
            continue;
        // Each list is sorted, so the alphabetically first by-id link wins on every listing.
        found->second.path = names.front();
        for (const std::string& name : names)
            AddAlias(found->second, name);
    }

    std::vector<SerialDeviceEntry> entries;
    for (auto& [device, entry] : byDevice) {
        // Added so that a setting naming the kernel device directly matches this entry.
        AddAlias(entry, device);
        // AT_EACCESS checks with the effective ids, as the later open will.
        entry.mayOpen = ::faccessat(AT_FDCWD, device.c_str(), R_OK | W_OK, AT_EACCESS) == 0;
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(),
              [](const SerialDeviceEntry& a, const SerialDeviceEntry& b) { return a.path < b.path; });
    return entries;
}

} // namespace quorvel
