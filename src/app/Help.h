#pragma once

#include <functional>
#include <string>

namespace quorvel {

// Opens a text file in the desktop's viewer for text; false when no viewer could be started.
using HelpOpener = std::function<bool(const std::string& path)>;

// The help text beside the program.
std::string HelpFilePath(const std::string& programFolder);

// Hands the file to the desktop (no shell is involved, so no character of the path is special).
bool OpenWithDesktopViewer(const std::string& path);

// The message shown when no viewer could be started for the help file.
std::string HelpViewerMissingText(const std::string& path);

} // namespace quorvel
