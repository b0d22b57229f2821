#include "logging/SettingsStore.h"

namespace quorvel {

namespace settings {
namespace {

constexpr std::array<Key, std::size(LogNames) + 6> MakeKeys() {
    std::array<Key, std::size(LogNames) + 6> keys{};
    std::size_t i = 0;
    for (std::string_view name : LogNames)
        keys[i++] = {SectionLogging, name, On};
    keys[i++] = {SectionSystem, KeyCommDelay, "0.07"};
    keys[i++] = {SectionLogging, KeyLogRate, "10"};
    keys[i++] = {SectionSystem, KeyCommPort, "1"};
    keys[i++] = {SectionSystem, KeyFastLink, ""};
    keys[i++] = {SectionLogging, KeyWriteCsv, ""};
    keys[i++] = {SectionSystem, KeyProgramWait, ""};
    return keys;
}

constexpr auto AllKeys = MakeKeys();

} // namespace

std::span<const Key> Keys() {
    return AllKeys;
}

} // namespace settings

Result SettingsStore::SaveLogOptions(const LogOptionsChoice& choice) {
    std::vector<profile::Entry> entries;
    std::string list;
    for (std::size_t i = 0; i < std::size(LogNames); ++i) {
        const bool logged = choice.logged[i];
        if (logged)
            list += LogListEntry(LogNames[i]);
        entries.push_back(
            {settings::SectionLogging, std::string(LogNames[i]), logged ? settings::On : settings::Off});
    }
    m_values.LogRegisterList = list;
    // LogRate keeps the text stored, as it does when read at start-up: with no interval chosen that
    // is the empty text (a zero interval, which no log accepts), and a log refused for it quotes
    // what the settings file holds.
    m_values.LogRate = choice.logRate;
    entries.push_back({settings::SectionLogging, settings::KeyLogRate, choice.logRate});
    // Written only as a change, so a user who never touches it keeps a file without the key.
    if (choice.writeCsv != m_values.WriteCsv) {
        m_values.WriteCsv = choice.writeCsv;
        entries.push_back({settings::SectionLogging, settings::KeyWriteCsv,
                           choice.writeCsv ? settings::On : settings::Off});
    }
    return Write(entries);
}

Result SettingsStore::SaveCommPort(std::int16_t portNumber) {
    m_values.CommPortNumber = portNumber;
    return Write({{settings::SectionSystem, settings::KeyCommPort, std::to_string(portNumber)}});
}

Result SettingsStore::SaveFastLink(bool on) {
    m_values.FastLink = on;
    return Write({{settings::SectionSystem, settings::KeyFastLink, on ? settings::On : settings::Off}});
}

Result SettingsStore::SavePortDevice(int portNumber, const std::string& device) {
    return Write({{settings::SectionPorts, std::to_string(portNumber), device}});
}

Result SettingsStore::SaveDefaults(const std::vector<profile::Entry>& entries) {
    if (entries.empty())
        return {};
    return Write(entries);
}

Result SettingsStore::Write(const std::vector<profile::Entry>& entries) {
    return m_writer(entries, m_values.IniFileName);
}

} // namespace quorvel
