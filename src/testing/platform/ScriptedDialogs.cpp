/*
 * Records each request before answering it. Message boxes take the next queued answer, otherwise
 * Ok for Ok-only buttons and Yes for the rest. File dialogs take the next queued path.
 */
#include "platform/ScriptedDialogs.h"

namespace quorvel {

MessageResult ScriptedDialogs::MessageBox(const std::string& text, const std::string& title,
                                          MessageButtons buttons, MessageIcon icon) {
    m_messages.push_back({text, title, buttons, icon});
    // The hook runs before the queue is read, so an answer it queues is the one returned.
    if (m_onMessage)
        m_onMessage(m_messages.back());
    if (!m_answers.empty()) {
        const MessageResult answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    return buttons == MessageButtons::Ok ? MessageResult::Ok : MessageResult::Yes;
}

std::optional<std::string> ScriptedDialogs::FileDialog(const FileDialogRequest& request) {
    m_fileRequests.push_back(request);
    // With nothing queued, the dialog acts as cancelled.
    if (m_files.empty())
        return std::nullopt;
    auto path = std::move(m_files.front());
    m_files.pop_front();
    return path;
}

} // namespace quorvel
