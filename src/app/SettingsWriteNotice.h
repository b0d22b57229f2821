#pragma once

#include "platform/Dialogs.h"
#include "platform/Result.h"

#include <string>

namespace quorvel {

// Tells the user when the settings file cannot be written. Only the first failure of a run is
// shown: it names the file and the reason, and the ones after it would say nothing new.
class SettingsWriteNotice {
public:
    SettingsWriteNotice(Dialogs& dialogs, std::string title)
        : m_dialogs(dialogs), m_title(std::move(title)) {}

    void Report(const Result& result, const std::string& fileName);

private:
    Dialogs& m_dialogs;
    std::string m_title;
    bool m_told = false;
};

// The message for a settings file that could not be written.
std::string SettingsWriteFailedText(const std::string& fileName, const std::string& reason);

// The message for a port choice that the settings file did not take. A port opens the device its
// [Ports] entry names, so unlike other settings such a choice cannot even apply for the run.
std::string PortChoiceNotSavedText(int portNumber, const std::string& device, const std::string& fileName,
                                   const std::string& reason);

} // namespace quorvel
