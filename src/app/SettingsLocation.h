#pragma once

#include <string>

namespace quorvel {

// What decides where the settings file lives. The entry point fills it from the running program,
// its command line and its environment; tests fill it with temporary folders.
struct SettingsPlace {
    std::string programFolder;      // the executable's folder
    std::string executableBaseName; // names the file: upper case + ".ini"
    std::string chosenFile;         // given on the command line; empty when none was
    std::string configHome;         // $XDG_CONFIG_HOME as found (may be empty or relative)
    std::string home;               // the user's home folder
};

struct SettingsLocation {
    std::string file;
    bool perUser = false; // in the user's configuration folder, which may have to be created
};

// A file given on the command line wins. Otherwise the file stays in the program's folder, as a build
// tree or a copied folder keep it, as long as the user may write there and the program does not run
// from an install (where even root writing into the system's program folder would be wrong). Else
// it goes to the user's configuration folder: $XDG_CONFIG_HOME/quorvel, or ~/.config/quorvel.
SettingsLocation ChooseSettingsLocation(const SettingsPlace& place);

// The folder may be written: the user has write access and its mode has a write bit at all. The
// second half makes a folder without write bits count as read-only for root too, as the settings
// writer treats files.
bool FolderWritable(const std::string& folder);

// Why the file given with --settings is not one to write settings into, or empty when it is: a
// missing or empty file, or text, is fine. A binary file, an executable (mode bit or content) or
// anything but a regular file is refused, so that a mistyped name never has settings appended to it.
std::string NotASettingsFile(const std::string& file);

// Creates the user's configuration folder for a per-user settings file (nothing for any other).
// A failure is not reported here: the first write to the file then fails and is reported with it.
void PrepareSettingsFolder(const SettingsLocation& location);

} // namespace quorvel
