#pragma once

#include <optional>
#include <string>

namespace quorvel {

enum class MessageButtons { Ok, YesNoCancel };
enum class MessageIcon { None, Exclamation };
enum class MessageResult { Ok, Yes, No, Cancel };

struct FileDialogRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    std::string title;
    // "Description|pattern|Description|pattern" as the classic file dialog takes it.
    std::string filter;
    std::string initialName;
    std::string defaultExtension;
    bool pathMustExist = true;
};

// Message boxes, file dialogs and the beep. Every text the user reads passes through here,
// so tests script the answers and check what was shown.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual MessageResult MessageBox(const std::string& text, const std::string& title,
                                     MessageButtons buttons = MessageButtons::Ok,
                                     MessageIcon icon = MessageIcon::None) = 0;
    // The chosen path, or nothing when the user cancelled.
    virtual std::optional<std::string> FileDialog(const FileDialogRequest& request) = 0;
    virtual void Beep() = 0;
};

} // namespace quorvel
