#include "app/SettingsLocation.h"

#include "app/Help.h"
#include "app/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

namespace {

constexpr const char* PerUserFolderName = "quorvel";

// Relative values of $XDG_CONFIG_HOME are to be ignored, like an unset one.
std::string ConfigHome(const SettingsPlace& place) {
    if (!place.configHome.empty() && place.configHome.front() == '/')
        return place.configHome;
    return place.home + "/.config";
}

} // namespace

SettingsLocation ChooseSettingsLocation(const SettingsPlace& place) {
    if (!place.chosenFile.empty())
        return {QFileInfo(QString::fromStdString(place.chosenFile)).absoluteFilePath().toStdString(), false};
    if (FolderWritable(place.programFolder) && !RunsInstalled(place.programFolder))
        return {SettingsFileName(place.programFolder, place.executableBaseName), false};
    return {SettingsFileName(ConfigHome(place) + "/" + PerUserFolderName, place.executableBaseName), true};
}

bool FolderWritable(const std::string& folder) {
    struct stat info {};
    return ::access(folder.c_str(), W_OK) == 0 && ::stat(folder.c_str(), &info) == 0 &&
           (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

void PrepareSettingsFolder(const SettingsLocation& location) {
    if (!location.perUser)
        return;
    const QDir folder = QFileInfo(QString::fromStdString(location.file)).absoluteDir();
    // A configuration home made here is private to the user, as the desktop's own would be.
    const QString configHome = QFileInfo(folder.absolutePath()).absolutePath();
    if (!QFileInfo::exists(configHome))
        QDir().mkdir(configHome, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir().mkpath(folder.absolutePath());
}

} // namespace quorvel
