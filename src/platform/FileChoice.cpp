/*
 * Shows the file dialog and, when the chosen file would be overwritten, asks whether to overwrite
 * it. Yes keeps the choice, No loops back to the dialog, and Cancel or any other answer yields
 * nothing.
 */
#include "platform/FileChoice.h"

namespace quorvel {

namespace {
constexpr const char* OverwriteQuestion = "File Exists, Overwrite?";
constexpr const char* OverwriteTitle = "Overwrite File";
} // namespace

std::optional<std::string> ChooseFileConfirmingOverwrite(Dialogs& dialogs, FileDialogRequest request,
                                                         const OverwriteTest& wouldOverwrite,
                                                         bool reopenWithChosenName) {
    for (;;) {
        std::optional<std::string> chosen = dialogs.FileDialog(request);
        // A cancelled dialog, or a name the test says would not overwrite anything, is returned as
        // it is, without asking.
        if (!chosen || !wouldOverwrite(*chosen))
            return chosen;
        switch (dialogs.MessageBox(OverwriteQuestion, OverwriteTitle, MessageButtons::YesNoCancel,
                                   MessageIcon::Exclamation)) {
        case MessageResult::Yes:
            return chosen;
        case MessageResult::No:
            // Because the request is a copy, without the flag the reopened dialog shows the
            // caller's original initial name.
            if (reopenWithChosenName)
                request.initialName = *chosen;
            break;
        // Cancel, and any other answer, ends with nothing chosen.
        default:
            return std::nullopt;
        }
    }
}

} // namespace quorvel
