#include "app/Settings.h"

#include "logging/LogNames.h"
#include "platform/BlankText.h"
#include "platform/Profile.h"

#include <QString>
#include <charconv>
#include <cmath>
#include <limits>
#include <span>
#include <stdexcept>

namespace quorvel {

namespace {

// The reader hands back what fits a 60-character buffer: 59 characters and the terminating NUL.
constexpr std::size_t IniValueBufferSize = 60;
// Device paths in [Ports] are not settings values and may be as long as any path.
constexpr std::size_t DevicePathBufferSize = 4096;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether Val finds a number at the start of the text (blanks skipped), which LeadingNumber's 0
// cannot tell from a text without one.
bool StartsWithNumber(std::string_view text) {
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && (IsBlank(text[i]) || text[i] == '\n' || text[i] == '\r'))
            ++i;
    };
    skipBlanks();
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    skipBlanks();
    if (i < text.size() && text[i] == '.')
        ++i;
    skipBlanks();
    return i < text.size() && IsDigit(text[i]);
}

} // namespace

std::string ReadIniValue(const std::string& Section, const std::string& Key, const std::string& Default,
                         const std::string& FileName) {
    std::vector<profile::Entry> writeBack;
    std::string value = ReadIniValue(Section, Key, Default, FileName, writeBack);
    // A failed write-back is not worth a message.
    if (!writeBack.empty())
        profile::WriteStrings(writeBack, FileName);
    return value;
}

std::string ReadIniValue(const std::string& Section, const std::string& Key, const std::string& Default,
                         const std::string& FileName, std::vector<profile::Entry>& writeBacks) {
    std::string buffer;
    const std::size_t count =
        profile::GetString(Section.c_str(), Key.c_str(), "", buffer, IniValueBufferSize, FileName);
    if (count > 0)
        return WithoutRemark(std::string_view(buffer).substr(0, count));
    // An empty value counts as missing.
    if (!Default.empty())
        writeBacks.push_back({Section, Key, Default});
    return Default;
}

std::string SettingsFileName(const std::string& programFolder, const std::string& executableBaseName) {
    std::string folder = programFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + QString::fromStdString(executableBaseName).toUpper().toStdString() + ".ini";
}

Result LoadSettings(ProgramValues& values) {
    const std::string& ini = values.IniFileName;
    values.DesignCapacity = 1650.0f;
    values.OperateCurrent = 400.0f;
    values.SenseResistor = 0.02f;

    // Every key is read even when an earlier one failed, so a first start leaves all of them. The
    // keys are distinct, so reading them all before writing any default back reads the same values,
    // and writing the defaults in reading order gives the file the same bytes as writing each one
    // as it is read; the file is replaced (and synchronised) once instead of once per key.
    const std::span<const settings::Key> keys = settings::Keys();
    std::vector<profile::Entry> writeBacks;
    std::vector<std::string> read;
    read.reserve(keys.size());
    for (const settings::Key& key : keys) {
        read.push_back(ReadIniValue(std::string(key.section), std::string(key.name),
                                    std::string(key.defaultValue), ini, writeBacks));
    }
    auto value = [&](std::string_view name) -> const std::string& {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i].name == name)
                return read[i];
        }
        throw std::logic_error("settings key not in the table: " + std::string(name));
    };

    values.LogRegisterList.clear();
    for (std::string_view name : LogNames) {
        if (value(name) == settings::On)
            values.LogRegisterList += LogListEntry(name);
    }
    values.CommDelay = LeadingNumber(value(settings::KeyCommDelay));
    values.LogRate = value(settings::KeyLogRate);
    values.CommPortNumber = WholeNumber16(value(settings::KeyCommPort));
    // The switches read like the logging keys: only "True" turns one on.
    values.FastLink = value(settings::KeyFastLink) == settings::On;
    values.WriteCsv = value(settings::KeyWriteCsv) == settings::On;
    // A Program Wait that holds no number is taken as not set: the chip then gets the full wait,
    // which is the safe side when programming.
    const std::string& programWait = value(settings::KeyProgramWait);
    values.ProgramWait.reset();
    if (StartsWithNumber(programWait))
        values.ProgramWait = LeadingNumber(programWait);
    // The defaults are in use whether or not they could be written; the caller tells the user.
    return SettingsStore(values).SaveDefaults(writeBacks);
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
