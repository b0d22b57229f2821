#pragma once

#include "platform/Dialogs.h"

#include <deque>
#include <functional>
#include <vector>

namespace quorvel {

// Dialogs for tests: records every message and file dialog and answers from queues
// (an empty queue answers Ok / the default button, and a file dialog is cancelled).
class ScriptedDialogs final : public Dialogs {
public:
    struct Message {
        std::string text;
        std::string title;
        MessageButtons buttons;
        MessageIcon icon;
    };

    MessageResult MessageBox(const std::string& text, const std::string& title, MessageButtons buttons,
                             MessageIcon icon) override;
    std::optional<std::string> FileDialog(const FileDialogRequest& request) override;
    void Beep() override { ++m_beeps; }

    void QueueAnswer(MessageResult answer) { m_answers.push_back(answer); }
    void QueueFile(std::optional<std::string> path) { m_files.push_back(std::move(path)); }
    // Runs while a message box is "open" (a modal box processes events in the real program).
    void SetOnMessage(std::function<void(const Message&)> hook) { m_onMessage = std::move(hook); }

    const std::vector<Message>& Messages() const { return m_messages; }
    const std::vector<FileDialogRequest>& FileRequests() const { return m_fileRequests; }
    int Beeps() const { return m_beeps; }
    void Clear() {
        m_messages.clear();
        m_fileRequests.clear();
    }

private:
    std::deque<MessageResult> m_answers;
    std::deque<std::optional<std::string>> m_files;
    std::vector<Message> m_messages;
    std::vector<FileDialogRequest> m_fileRequests;
    std::function<void(const Message&)> m_onMessage;
    int m_beeps = 0;
};

} // namespace quorvel
