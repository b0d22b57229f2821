/*
 * Finds the help text and hands it to the desktop. The program counts as installed only when there
 * is no help file beside the executable and there is one in the data folder of the install layout.
 * FindHelpFile picks between these two paths, and OpenWithDesktopViewer opens the result as a
 * local file URL.
 */
#include "app/Help.h"

#include "InstallLayout.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QUrl>

namespace quorvel {

namespace {

constexpr const char* HelpFileName = "Quorvelhelp.txt";

// Adds a separator only when the folder lacks one, so "/a" and "/a/" both give "/a/name".
std::string InFolder(std::string folder, const std::string& name) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder + name;
}

bool IsFile(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).isFile();
}

} // namespace

std::string HelpFilePath(const std::string& programFolder) {
    return InFolder(programFolder, HelpFileName);
}

std::string InstalledHelpFilePath(const std::string& programFolder) {
    const QString dataFolder =
        QString::fromStdString(InFolder(programFolder, layout::DataFolderFromProgramFolder));
    // cleanPath resolves the relative part of the install layout, so the path contains no "." or
    // ".." steps.
    return InFolder(QDir::cleanPath(dataFolder).toStdString(), HelpFileName);
}

bool RunsInstalled(const std::string& programFolder) {
    // A help file beside the program always wins, so a build tree or copied folder never counts as
    // installed.
    return !IsFile(HelpFilePath(programFolder)) && IsFile(InstalledHelpFilePath(programFolder));
}

std::string FindHelpFile(const std::string& programFolder) {
    return RunsInstalled(programFolder) ? InstalledHelpFilePath(programFolder) : HelpFilePath(programFolder);
}

bool OpenWithDesktopViewer(const std::string& path) {
    // The result is whatever openUrl reports, so false means no viewer could be started.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

std::string HelpViewerMissingText(const std::string& path) {
    return "The help file could not be shown: no program for viewing text files could be started.\n\n"
           "You can open it with any text editor: " +
           path;
}

} // namespace quorvel
