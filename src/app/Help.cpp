#include "app/Help.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace quorvel {

namespace {
constexpr const char* HelpFileName = "Quorvelhelp.txt";
}

std::string HelpFilePath(const std::string& programFolder) {
    std::string path = programFolder;
    if (path.empty() || path.back() != '/')
        path += '/';
    return path + HelpFileName;
}

bool OpenWithDesktopViewer(const std::string& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

std::string HelpViewerMissingText(const std::string& path) {
    return "The help file could not be shown: no program for viewing text files could be started.\n\n"
           "You can open it with any text editor: " +
           path;
}

} // namespace quorvel
