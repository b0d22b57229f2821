#pragma once

#include "platform/Dialogs.h"
#include "platform/Twips.h"

#include <QDate>
#include <QDialog>
#include <string>

class QLabel;

namespace quorvel {

class SvgImage;

// The last-modified date of the program's executable, or the reason it could not be read.
struct ExecutableDate {
    QDate date;
    std::string error;
};
ExecutableDate ReadExecutableDate(const std::string& executablePath);
// The executable in the program's folder: folder, a separator unless it ends with one, base name
// (and ".exe" where executables carry it).
std::string ExecutablePath(const std::string& programFolder, const std::string& executableBaseName);

// frmAbout: the splash during start-up and the About box of the Help menu. Its texts come from the
// version information compiled into the program and from the executable's file date, computed once
// when the window is first shown and kept for later showings.
class AboutBox final : public QDialog {
public:
    AboutBox(Dialogs& dialogs, const Twips& twips, std::string executablePath, QWidget* parent = nullptr);

    // The picture that serves as the OK button.
    void AboutOKClick();
    // Shown modally over `owner` (the Help menu's "&About").
    void ShowModal(QWidget* owner);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Load();
    QLabel* AddCentredLabel(const char* name, int topTwips, int heightTwips, int pointSize);

    Dialogs& m_dialogs;
    Twips m_twips;
    std::string m_executablePath;
    bool m_loaded = false;
    SvgImage* m_aboutOk = nullptr;
    QLabel* m_description = nullptr;
    QLabel* m_revision = nullptr;
    QLabel* m_badPath = nullptr;
    QLabel* m_updateDate = nullptr;
    QLabel* m_legal = nullptr;
    QLabel* m_comments = nullptr;
};

} // namespace quorvel
