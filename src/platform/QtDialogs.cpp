#include "platform/QtDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

namespace quorvel {

namespace {

// Qt's dialog takes any name in any mode that allows new names. With the request's "path must
// exist" flag, a name whose folder does not exist is refused in the dialog itself: the user is
// told and chooses again, as the flag asks, rather than the command failing afterwards.
class FolderCheckedFileDialog final : public QFileDialog {
public:
    FolderCheckedFileDialog(QWidget* parent, const QString& title, bool folderMustExist)
        : QFileDialog(parent, title), m_folderMustExist(folderMustExist) {}

    void accept() override {
        const QStringList chosen = selectedFiles();
        if (m_folderMustExist && !chosen.isEmpty()) {
            const QFileInfo name(chosen.first());
            // A folder name is Qt's own business: the dialog opens it.
            if (!name.isDir() && !QFileInfo(name.absolutePath()).isDir()) {
                QMessageBox::warning(this, windowTitle(), FolderMissingText(name.absolutePath()));
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    static QString FolderMissingText(const QString& folder) {
        return QStringLiteral("%1\nThe folder does not exist. Check the name and try again.")
            .arg(QDir::toNativeSeparators(folder));
    }

    bool m_folderMustExist;
};

} // namespace

QString ToQtFilter(const std::string& classicFilter) {
    const QStringList parts = QString::fromStdString(classicFilter).split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const QString patterns = QString(parts[i + 1]).replace(u';', u' ');
        if (!description.contains(u'('))
            description += QStringLiteral(" (%1)").arg(patterns);
        filters << description;
    }
    return filters.join(QStringLiteral(";;"));
}

MessageResult QtDialogs::MessageBox(const std::string& text, const std::string& title, MessageButtons buttons,
                                    MessageIcon icon) {
    QMessageBox box(icon == MessageIcon::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon,
                    QString::fromStdString(title), QString::fromStdString(text), QMessageBox::NoButton,
                    m_parent);
    if (buttons == MessageButtons::Ok) {
        box.setStandardButtons(QMessageBox::Ok);
    } else {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return MessageResult::Yes;
    case QMessageBox::No:
        return MessageResult::No;
    case QMessageBox::Cancel:
        return MessageResult::Cancel;
    default:
        return buttons == MessageButtons::Ok ? MessageResult::Ok : MessageResult::Cancel;
    }
}

std::optional<std::string> QtDialogs::FileDialog(const FileDialogRequest& request) {
    FolderCheckedFileDialog dialog(m_parent, QString::fromStdString(request.title), request.pathMustExist);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The commands ask their own overwrite question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(request.kind == FileDialogRequest::Kind::Save ? QFileDialog::AcceptSave
                                                                       : QFileDialog::AcceptOpen);
    // The classic open dialog without the must-exist flag lets the user type a new name.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(ToQtFilter(request.filter));
    QString extension = QString::fromStdString(request.defaultExtension);
    if (extension.startsWith(QStringLiteral("*.")))
        extension = extension.mid(2);
    dialog.setDefaultSuffix(extension);
    if (!request.initialName.empty())
        dialog.selectFile(QString::fromStdString(request.initialName));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.first().toStdString();
}

void QtDialogs::Beep() {
    QApplication::beep();
}

} // namespace quorvel
