#include "app/Settings.h"

#include "logging/LogNames.h"
#include "platform/Profile.h"

#include <QString>
#include <charconv>
#include <cmath>
#include <limits>

namespace quorvel {

namespace {

// The reader hands back what fits a 60-character buffer: 59 characters and the terminating NUL.
constexpr std::size_t IniValueBufferSize = 60;
// Device paths in [Ports] are not settings values and may be as long as any path.
constexpr std::size_t DevicePathBufferSize = 4096;

constexpr const char* SectionLogging = "Logging";
constexpr const char* KeyCommDelay = "Comm Delay";
constexpr const char* KeyLogRate = "Log Rate";
constexpr const char* LogSelected = "True";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::string ReadIniValue(const std::string& Section, const std::string& Key, const std::string& Default,
                         const std::string& FileName) {
    std::string buffer;
    const std::size_t count =
        profile::GetString(Section.c_str(), Key.c_str(), "", buffer, IniValueBufferSize, FileName);
    if (count > 0) {
        std::string value = buffer.substr(0, count);
        const std::size_t comment = value.find(';');
        if (comment == std::string::npos)
            return value;
        return std::string(TrimBlanks(std::string_view(value).substr(0, comment)));
    }
    // An empty value counts as missing; a failed write-back is not worth a message.
    if (!Default.empty())
        profile::WriteString(Section.c_str(), Key.c_str(), Default.c_str(), FileName);
    return Default;
}

std::string SettingsFileName(const std::string& programFolder, const std::string& executableBaseName) {
    std::string folder = programFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + QString::fromStdString(executableBaseName).toUpper().toStdString() + ".ini";
}

void LoadSettings(ProgramValues& values) {
    const std::string& ini = values.IniFileName;
    values.DesignCapacity = 1650.0f;
    values.OperateCurrent = 400.0f;
    values.SenseResistor = 0.02f;

    // Every key is read even when an earlier one failed, so a first start leaves all of them.
    values.LogRegisterList.clear();
    for (std::string_view name : LogNames) {
        if (ReadIniValue(SectionLogging, std::string(name), LogSelected, ini) == LogSelected)
            values.LogRegisterList += LogListEntry(name);
    }
    values.CommDelay = LeadingNumber(ReadIniValue(settings::SectionSystem, KeyCommDelay, "0.07", ini));
    values.LogRate = ReadIniValue(SectionLogging, KeyLogRate, "10", ini);
    values.CommPortNumber =
        WholeNumber16(ReadIniValue(settings::SectionSystem, settings::KeyCommPort, "1", ini));
}

float LeadingNumber(std::string_view text) {
    // Val skips blanks wherever they stand and stops at the first character that cannot continue
    // a number.
    std::string compact;
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            compact += c;
    }
    std::string number;
    std::size_t i = 0;
    if (i < compact.size() && (compact[i] == '+' || compact[i] == '-')) {
        if (compact[i] == '-')
            number += '-';
        ++i;
    }
    bool anyDigit = false;
    for (; i < compact.size() && IsDigit(compact[i]); ++i, anyDigit = true)
        number += compact[i];
    if (i < compact.size() && compact[i] == '.') {
        number += '.';
        for (++i; i < compact.size() && IsDigit(compact[i]); ++i, anyDigit = true)
            number += compact[i];
    }
    if (!anyDigit)
        return 0.0f;
    if (i < compact.size() &&
        (compact[i] == 'e' || compact[i] == 'E' || compact[i] == 'd' || compact[i] == 'D')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < compact.size() && (compact[j] == '+' || compact[j] == '-'))
            exponent += compact[j++];
        if (j < compact.size() && IsDigit(compact[j])) {
            for (; j < compact.size() && IsDigit(compact[j]); ++j)
                exponent += compact[j];
            number += exponent;
        }
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || !std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
        return 0.0f;
    return static_cast<float>(value);
}

std::int16_t WholeNumber16(std::string_view text) {
    std::string_view trimmed = TrimBlanks(text);
    if (!trimmed.empty() && trimmed.front() == '+')
        trimmed.remove_prefix(1);
    if (trimmed.empty())
        return 0;
    double value = 0.0;
    const char* last = trimmed.data() + trimmed.size();
    const auto [end, error] = std::from_chars(trimmed.data(), last, value);
    if (error != std::errc() || end != last || !std::isfinite(value))
        return 0;
    const double rounded = std::nearbyint(value);
    if (rounded < std::numeric_limits<std::int16_t>::min() ||
        rounded > std::numeric_limits<std::int16_t>::max())
        return 0;
    return static_cast<std::int16_t>(rounded);
}

PortDeviceResolver PortsSectionResolver(std::string iniFileName) {
    return [ini = std::move(iniFileName)](int portNumber) {
        std::string device;
        const std::string key = std::to_string(portNumber);
        profile::GetString(settings::SectionPorts, key.c_str(), "", device, DevicePathBufferSize, ini);
        return device.empty() ? PortDevice(DefaultPortDevice(portNumber)) : PortDevice(device, ini);
    };
}

} // namespace quorvel
