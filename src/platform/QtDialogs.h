#pragma once

#include "platform/Dialogs.h"

#include <QString>

class QWidget;

namespace quorvel {

// Message boxes and file dialogs on Qt Widgets, modal over the given parent.
class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : m_parent(parent) {}
    void SetParent(QWidget* parent) { m_parent = parent; }

    MessageResult MessageBox(const std::string& text, const std::string& title, MessageButtons buttons,
                             MessageIcon icon) override;
    std::optional<std::string> FileDialog(const FileDialogRequest& request) override;
    void Beep() override;

private:
    QWidget* m_parent;
};

// "Text files (*.txt)|*.txt|All Files (*.*)|*.*" in the form Qt's file dialog takes.
QString ToQtFilter(const std::string& classicFilter);

} // namespace quorvel
