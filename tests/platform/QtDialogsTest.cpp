/*
 * Checks that the Qt file dialog wrapper, for both open and save requests, refuses a name whose
 * folder does not exist, shows a message naming that folder, stays open, and then returns the next
 * valid name. FileDialog blocks in a modal event loop, so every interaction is queued beforehand
 * with zero-delay timers that fire inside that loop. The message box is handled by a second,
 * nested WhenShown.
 */
#include "platform/QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

// Runs `step` once the dialog that is about to be shown modally has its own event loop.
template <class Dialog, class Step> void WhenShown(Step step) {
    // A zero timer fires only once an event loop runs again, which here is the modal dialog's own
    // loop, so the dialog is already active. If no active modal widget has type Dialog, the
    // assertion fails and the step is skipped.
    QTimer::singleShot(0, [step] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        step(dialog);
    });
}

struct FolderCase {
    const char* what;
    FileDialogRequest::Kind kind;
};

TEST(QtDialogsTest, AFileDialogRefusesANameWhoseFolderDoesNotExistAndTakesTheNextName) {
    const FolderCase cases[] = {{"open", FileDialogRequest::Kind::Open},
                                {"save", FileDialogRequest::Kind::Save}};
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString missing = dir.path() + QStringLiteral("/missing");
        QtDialogs dialogs;
        FileDialogRequest request;
        request.kind = c.kind;
        request.title = "Name Datalog File";
        request.filter = "Datalog Files (*.LOG)|*.LOG|All Files (*.*)|*.*";
        request.defaultExtension = "*.LOG";

        QString refusal;
        bool stayedOpen = false;
        WhenShown<QFileDialog>([&](QFileDialog* dialog) {
            // Queued before the first accept, because that accept raises the message box modally
            // and does not return until the box is closed.
            WhenShown<QMessageBox>([&](QMessageBox* box) {
                refusal = box->text();
                box->accept();
            });
            // What the dialog's Open or Save button does.
            auto accept = [dialog] { static_cast<QDialog*>(dialog)->accept(); };
            dialog->selectFile(missing + QStringLiteral("/run.LOG"));
            accept();
            // Read after accept has returned, so it shows the refusal left the dialog visible and
            // not accepted.
            stayedOpen = dialog->isVisible() && dialog->result() != QDialog::Accepted;
            dialog->selectFile(dir.path() + QStringLiteral("/run.LOG"));
            accept();
        });
        // Returns only after the second accept closes the dialog with the valid name.
        const std::optional<std::string> chosen = dialogs.FileDialog(request);

        EXPECT_TRUE(stayedOpen);
        EXPECT_TRUE(refusal.contains(missing)) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QStringLiteral("does not exist"))) << refusal.toStdString();
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(*chosen, (dir.path() + QStringLiteral("/run.LOG")).toStdString());
    }
}

} // namespace
} // namespace quorvel::test
