/*
 * Parses the program's own options and produces the texts it prints. ParseCommandLine keeps the
 * program name and every unknown argument in order for the toolkit. It recognises help, version
 * and --settings, given either as "--settings FILE" or as "--settings=FILE". The other functions
 * only compose messages from the version constants and their arguments.
 */
#include "app/CommandLine.h"

#include "VersionInfo.h"

namespace quorvel {

namespace {

constexpr const char* SettingsOption = "--settings";

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    // The program name always goes first in the toolkit's list.
    if (!arguments.empty())
        line.toolkit.push_back(arguments.front());
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            line.help = true;
        } else if (argument == "--version") {
            line.version = true;
        } else if (argument == SettingsOption || argument.starts_with(std::string(SettingsOption) + "=")) {
            std::string file;
            if (argument == SettingsOption) {
                // If --settings is the last argument, the file stays empty and the error below is
                // reported.
                if (i + 1 < arguments.size())
                    file = arguments[++i];
            } else {
                // For example, "--settings=a.ini" gives "a.ini".
                file = argument.substr(std::string(SettingsOption).size() + 1);
            }
            // Returns a fresh result that holds only the error; any help, version or toolkit
            // arguments already gathered are dropped.
            if (file.empty()) {
                CommandLine malformed;
                malformed.error = "--settings needs a file name";
                return malformed;
            }
            // If --settings is given more than once, the last one wins.
            line.settingsFile = file;
        } else {
            // Unknown arguments, including "-" forms other than -h, are passed to the toolkit
            // unchanged.
            line.toolkit.push_back(argument);
        }
    }
    return line;
}

std::string CommandLineHelpText(const std::string& settingsFile, const std::string& helpFile) {
    return std::string("Usage: quorvel [--settings FILE]\n\n") + version::ProductName +
           ": evaluation and monitoring of the Quorvel battery monitor chip\n"
           "through its serial interface board.\n\n"
           "Options:\n"
           "  --settings FILE   keep the settings in FILE (created with the defaults when missing;\n"
           "                    a file that is not a settings file is refused)\n"
           "  --help            show this text and exit\n"
           "  --version         show the version and exit\n\n"
           "Without --settings, the settings file is QUORVEL.ini in the program's folder when that\n"
           "folder may be written and the program is not installed; otherwise it is\n"
           "$XDG_CONFIG_HOME/quorvel/QUORVEL.ini (~/.config/quorvel/QUORVEL.ini).\n\n"
           "Settings file: " +
           settingsFile + "\nHelp text:     " + helpFile + "\n";
}

// Prints the version as major.minor.revision, then the legal notice on its own line.
std::string VersionText() {
    return "quorvel (" + std::string(version::ProductName) + ") " + std::to_string(version::Major) + "." +
           std::to_string(version::Minor) + "." + std::to_string(version::Revision) + "\n" +
           version::LegalNotice + "\n";
}

std::string CommandLineErrorText(const std::string& error) {
    return "quorvel: " + error + "\nTry quorvel --help.\n";
}

std::string NotASettingsFileText(const std::string& file, const std::string& why) {
    return std::string(SettingsOption) + " " + file + ": not a settings file (" + why +
           "); nothing was written to it";
}

} // namespace quorvel
