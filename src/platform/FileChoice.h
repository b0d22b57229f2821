#pragma once

#include "platform/Dialogs.h"

#include <functional>
#include <optional>
#include <string>

namespace quorvel {

// Whether a chosen name leads to a file that the command would overwrite.
using OverwriteTest = std::function<bool(const std::string& name)>;

// The file dialog again and again until the user names a file that would not be overwritten,
// answers Yes to "File Exists, Overwrite?", or cancels (the dialog or the question: nothing is
// chosen then). No shows the dialog again, with the name just chosen in it when
// `reopenWithChosenName` is set and as the request first had it otherwise.
std::optional<std::string> ChooseFileConfirmingOverwrite(Dialogs& dialogs, FileDialogRequest request,
                                                         const OverwriteTest& wouldOverwrite,
                                                         bool reopenWithChosenName);

} // namespace quorvel
