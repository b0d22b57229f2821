#pragma once

#include <functional>
#include <string>

namespace quorvel {

// Opens a text file in the desktop's viewer for text; false when no viewer could be started.
using HelpOpener = std::function<bool(const std::string& path)>;

// The help text beside the program.
std::string HelpFilePath(const std::string& programFolder);

// The help text of an installed program, in the data folder of the install layout.
std::string InstalledHelpFilePath(const std::string& programFolder);

// An installed program keeps its help text in the data folder and none beside it; a build tree and
// a copied folder hold it beside the executable.
bool RunsInstalled(const std::string& programFolder);

// The help text to open: the one beside the program, else the installed one. When neither exists
// it is the one beside the program, and the viewer reports it missing.
std::string FindHelpFile(const std::string& programFolder);

// Hands the file to the desktop (no shell is involved, so no character of the path is special).
bool OpenWithDesktopViewer(const std::string& path);

// The message shown when no viewer could be started for the help file.
std::string HelpViewerMissingText(const std::string& path);

} // namespace quorvel
