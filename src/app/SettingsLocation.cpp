#include "app/SettingsLocation.h"

#include "app/Help.h"
#include "app/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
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

// A settings file is a few hundred bytes; this much shows what a file holds.
constexpr qint64 LookedAtBytes = qint64{64} * 1024;

bool LooksLikeText(const QByteArray& bytes) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f')
            return false;
    }
    // A character cut at the end of what was looked at is no fault of the file: the decoder keeps it
    // for the bytes that would follow. Only a file read whole must end with a whole character.
    QStringDecoder utf8(QStringDecoder::Utf8, bytes.size() < LookedAtBytes ? QStringDecoder::Flag::Stateless
                                                                           : QStringDecoder::Flag::Default);
    [[maybe_unused]] const QString text = utf8.decode(bytes);
    return !utf8.hasError();
}

} // namespace

std::string NotASettingsFile(const std::string& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        return {};
    if (!S_ISREG(info.st_mode))
        return "it is not a regular file";
    if ((info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0)
        return "it is an executable";
    QFile opened(QString::fromStdString(file));
    if (!opened.open(QIODevice::ReadOnly))
        return {}; // the first write fails and says why
    const QByteArray head = opened.read(LookedAtBytes);
    if (head.startsWith("\177ELF") || head.startsWith("#!"))
        return "it is an executable";
    if (!LooksLikeText(head))
        return "it holds binary data, not text";
    return {};
}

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
