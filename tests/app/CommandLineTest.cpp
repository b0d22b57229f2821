/*
 * Tests ParseCommandLine against a table of argument lists. The program's own options (--help, -h,
 * --version, and --settings with a separate or joined file name) are taken out. Everything else is
 * passed through in order in `toolkit`, program name first. A missing or empty settings file name
 * gives an error and an empty toolkit list. A second test checks that the help names this run's
 * settings and help files, and that every option appears in both the help and the manual page.
 */
#include "app/CommandLine.h"

#include "support/ManualPage.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

// One table row: the arguments and the CommandLine fields they must give. `name` becomes the
// test's name suffix, so it must be unique and usable as an identifier.
struct LineCase {
    const char* name;
    std::vector<std::string> arguments;
    bool help;
    bool version;
    std::string settingsFile;
    std::vector<std::string> toolkit;
    std::string error;
};

class CommandLineCases : public ::testing::TestWithParam<LineCase> {};

// All five fields are compared, so a case that expects an error also fixes what the other fields
// hold then.
TEST_P(CommandLineCases, OursAreTakenTheRestIsLeftForTheToolkit) {
    const LineCase& c = GetParam();
    const CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.error, c.error);
    EXPECT_EQ(line.help, c.help);
    EXPECT_EQ(line.version, c.version);
    EXPECT_EQ(line.settingsFile, c.settingsFile);
    EXPECT_EQ(line.toolkit, c.toolkit);
}

// Example: "ToolkitOptionsPassInOrder" drops "--settings s.ini" from the middle and keeps
// -platform and -style in their original order around the gap.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineCases,
    ::testing::Values(
        LineCase{"NoArguments", {"quorvel"}, false, false, "", {"quorvel"}, ""},
        LineCase{"Help", {"quorvel", "--help"}, true, false, "", {"quorvel"}, ""},
        LineCase{"ShortHelp", {"quorvel", "-h"}, true, false, "", {"quorvel"}, ""},
        LineCase{"Version", {"quorvel", "--version"}, false, true, "", {"quorvel"}, ""},
        LineCase{"SettingsSeparate",
                 {"quorvel", "--settings", "a b.ini"},
                 false,
                 false,
                 "a b.ini",
                 {"quorvel"},
                 ""},
        LineCase{
            "SettingsJoined", {"quorvel", "--settings=/x/y.ini"}, false, false, "/x/y.ini", {"quorvel"}, ""},
        LineCase{"ToolkitOptionsPassInOrder",
                 {"quorvel", "-platform", "offscreen", "--settings", "s.ini", "-style", "fusion"},
                 false,
                 false,
                 "s.ini",
                 {"quorvel", "-platform", "offscreen", "-style", "fusion"},
                 ""},
        LineCase{"SettingsWithoutFile",
                 {"quorvel", "--settings"},
                 false,
                 false,
                 "",
                 {},
                 "--settings needs a file name"},
        LineCase{"SettingsEmpty",
                 {"quorvel", "--settings="},
                 false,
                 false,
                 "",
                 {},
                 "--settings needs a file name"}),
    [](const ::testing::TestParamInfo<LineCase>& testCase) { return std::string(testCase.param.name); });

TEST(CommandLine, HelpNamesTheFilesOfThisRunAndVersionTheRelease) {
    const std::string help =
        CommandLineHelpText("/home/u/.config/quorvel/QUORVEL.ini", "/usr/share/quorvel/Quorvelhelp.txt");
    EXPECT_NE(help.find("Settings file: /home/u/.config/quorvel/QUORVEL.ini\n"), std::string::npos) << help;
    EXPECT_NE(help.find("/usr/share/quorvel/Quorvelhelp.txt"), std::string::npos) << help;
    const std::string manual = ManualPageText("quorvel");
    ASSERT_FALSE(manual.empty());
    // Each option must be found both in the help text and in the manual page, so an option added
    // to one alone fails here.
    for (const char* option : {"--settings", "--help", "--version"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
        EXPECT_NE(manual.find(option), std::string::npos) << option << " is missing from the manual page";
    }
    // rfind starting at position 0 can only match at 0, so this checks that the version text
    // begins with the release line.
    EXPECT_EQ(VersionText().rfind("quorvel (Quorvel Monitor) 1.6.0\n", 0), 0u) << VersionText();
}

} // namespace
} // namespace quorvel::test
