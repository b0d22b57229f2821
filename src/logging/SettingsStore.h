#pragma once

#include "link/ProgramValues.h"
#include "logging/LogNames.h"
#include "platform/Profile.h"
#include "platform/Result.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// Sections and keys of the settings file.
namespace settings {
inline constexpr const char* SectionSystem = "System";
inline constexpr const char* SectionLogging = "Logging";
// Port numbers to devices; read when a port is opened, written only by an explicit port choice.
inline constexpr const char* SectionPorts = "Ports";
inline constexpr const char* KeyCommDelay = "Comm Delay";
inline constexpr const char* KeyLogRate = "Log Rate";
inline constexpr const char* KeyCommPort = "Comm Port";
inline constexpr const char* KeyFastLink = "Fast Link";
inline constexpr const char* KeyWriteCsv = WriteCsvKey;
inline constexpr const char* KeyProgramWait = "Program Wait";
// How the switches among the settings are stored; only "True" turns one on.
inline constexpr const char* On = "True";
inline constexpr const char* Off = "False";

// One key of the settings file. A key with a default is written back at start-up when it is missing
// or empty, so a first start leaves it in the file; a key without one (an empty default) appears in
// the file only once the user changes it.
struct Key {
    std::string_view section;
    std::string_view name;
    std::string_view defaultValue;

    bool WrittenOnlyOnChange() const { return defaultValue.empty(); }
};

// Every key the program reads, in the order start-up reads them: the nine logging choices, then the
// reply wait, the log interval and the port, then the keys that only a user's change writes.
std::span<const Key> Keys();
} // namespace settings

// What the logging options dialog hands back on OK: a choice per logging name (in the order of
// LogNames), the interval text as chosen (empty when none is) and the CSV switch.
struct LogOptionsChoice {
    std::array<bool, std::size(LogNames)> logged{};
    std::string logRate;
    bool writeCsv = false;
};

// The one writer of the settings file. Each user change is applied to the program-wide values and
// written as one replacement of the file (all of its keys or none), with the same bytes as writing
// its keys one by one would leave.
class SettingsStore {
public:
    // How the file is replaced; the profile writer unless a test counts the writes.
    using Writer = std::function<Result(const std::vector<profile::Entry>&, const std::string&)>;

    explicit SettingsStore(ProgramValues& values, Writer writer = profile::WriteStrings)
        : m_values(values), m_writer(std::move(writer)) {}

    // The logging choices and the interval are always written; the CSV switch only when it changed.
    Result SaveLogOptions(const LogOptionsChoice& choice);
    // The port the link now uses.
    Result SaveCommPort(std::int16_t portNumber);
    // The fast link, in effect from the next exchange.
    Result SaveFastLink(bool on);
    // The device a port number opens, chosen by the user; the values are not touched, because the
    // port is only switched to once the file holds the choice.
    Result SavePortDevice(int portNumber, const std::string& device);
    // Defaults that start-up found missing, in the order they were read.
    Result SaveDefaults(const std::vector<profile::Entry>& entries);

private:
    Result Write(const std::vector<profile::Entry>& entries);

    ProgramValues& m_values;
    Writer m_writer;
};

} // namespace quorvel
