#pragma once

#include <string>
#include <vector>

namespace quorvel {

// The program's own command-line options. Everything else is left for the toolkit, which takes its
// standard options (-platform, -style, ...) from the same command line.
struct CommandLine {
    bool help = false;
    bool version = false;
    std::string settingsFile;         // --settings FILE; empty when not given
    std::vector<std::string> toolkit; // the program name and every argument not ours, in order
    std::string error;                // a malformed option of ours; nothing else is set then
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// What --help prints: usage, options, and the files this run would use.
std::string CommandLineHelpText(const std::string& settingsFile, const std::string& helpFile);
// What --version prints.
std::string VersionText();
// The complaint about an argument neither we nor the toolkit know, or about a malformed option.
std::string CommandLineErrorText(const std::string& error);
// The complaint about a --settings file that is no settings file; `why` from NotASettingsFile.
std::string NotASettingsFileText(const std::string& file, const std::string& why);

} // namespace quorvel
