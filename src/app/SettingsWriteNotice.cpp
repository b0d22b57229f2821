/*
 * Turns a failed settings write into at most one message box per notice object, and builds the
 * texts for that failure and for a port choice the file refused; both texts add their own full
 * stop after the caller's reason.
 */
#include "app/SettingsWriteNotice.h"

namespace quorvel {

void SettingsWriteNotice::Report(const Result& result, const std::string& fileName) {
    // Successes, and every failure after the first one, are dropped without a word.
    if (result.Ok() || m_told)
        return;
    m_told = true;
    m_dialogs.MessageBox(SettingsWriteFailedText(fileName, result.description), m_title, MessageButtons::Ok,
                         MessageIcon::Exclamation);
}

std::string SettingsWriteFailedText(const std::string& fileName, const std::string& reason) {
    return "The settings could not be saved to " + fileName + ": " + reason +
           ".\n\nSettings changed now apply until the program ends but are not kept for the next start.";
}

std::string PortChoiceNotSavedText(int portNumber, const std::string& device, const std::string& fileName,
                                   const std::string& reason) {
    const std::string port = std::to_string(portNumber);
    return "The choice of " + device + " for port " + port + " could not be saved to " + fileName + ": " +
           reason + ".\n\nPort " + port + " opens the device that file names, so nothing was changed.";
}

} // namespace quorvel
