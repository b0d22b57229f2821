/*
 * Tests how the program picks the settings file it uses and what it does when that file cannot be
 * written. A table of cases prepares the temporary program folder, the per-user configuration
 * folder or a file given on the command line. Each case then starts the whole program through the
 * same choose, prepare and start steps as the entry point, and switches the port three times. It
 * checks that the change lands only in the chosen file, or that exactly one message gives the
 * reason. Other tests call ChooseSettingsLocation and NotASettingsFile directly, and check where
 * the help file is looked for and when the program counts as installed.
 */
#include "app/SettingsLocation.h"

#include "AppFixture.h"
#include "app/Help.h"
#include "app/SettingsWriteNotice.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <sys/stat.h>

namespace quorvel::test {
namespace {

// The exact bytes a new settings file must get: twelve keys in two sections with CRLF line ends,
// compared byte for byte with what the program writes.
const std::string Defaults = "[Logging]\r\nDCR=True\r\nCCR=True\r\nSCR=True\r\nDTC=True\r\nCTC=True\r\n"
                             "MODE/WOE=True\r\nCLR=True\r\nTEMP=True\r\nBAT=True\r\nLog Rate=10\r\n"
                             "[System]\r\nComm Delay=0.07\r\nComm Port=1\r\n";

// The program runs from <dir>/bin, so that an install layout (<dir>/share/...) stays inside the
// temporary folder; the user's home is a folder of its own.
class SettingsLocationTest : public AppFixture {
public:
    // The bin folder must exist before any case makes it read-only or treats it as the program's
    // own folder.
    SettingsLocationTest() {
        QDir().mkpath(QString::fromStdString(programFolder));
        env.programFolder = programFolder;
    }
    // Runs for every case, including those that never made the per-user file; chmod then just
    // fails, and its result is ignored.
    ~SettingsLocationTest() override {
        // Read-only parts would keep the temporary folders from being removed.
        ::chmod(programFolder.c_str(), 0755);
        ::chmod(PerUserIni().c_str(), 0644);
    }

    std::string ProgramFolderIni() const { return programFolder + "/QUORVEL.ini"; }
    // Same layout as the fallback in ConfigHomeComesFromTheEnvironmentUnlessItIsRelative, since
    // StartFrom passes an empty configuration home.
    std::string PerUserIni() const { return home + "/.config/quorvel/QUORVEL.ini"; }
    std::string GivenIni() const { return home + "/bench/lab.ini"; }
    static void Write(const std::string& path, const std::string& bytes) { WriteFile(path, bytes); }

    // What the entry point does with the place: choose, make the user's folder, start.
    SettingsLocation StartFrom(const SettingsPlace& place) {
        const SettingsLocation location = ChooseSettingsLocation(place);
        PrepareSettingsFolder(location);
        // Set before Start, so the form loads from the chosen file and not from a default path.
        env.settingsFile = location.file;
        Start();
        return location;
    }

    // Base-class members are initialised before this one, so the fixture's folder is already set
    // here.
    std::string programFolder = folder + "/bin";
    QTemporaryDir homeDir;
    // Declared after homeDir, so the temporary folder already exists when its path is read.
    std::string home = homeDir.path().toStdString();
    // Empty unless a case sets it; an empty given file means none was given, as in the test that
    // passes "".
    std::string chosenFile;
};

enum class Where { ProgramFolder, PerUser, Given };

// One row of the table: arrange prepares the folders before start, and where and perUser are the
// choice the program must make.
struct LocationCase {
    const char* name;
    void (*arrange)(SettingsLocationTest&);
    Where where;
    bool perUser;
    // The message expected at start-up or at the first port switch: its reason; none when null.
    const char* startReason;
    const char* switchReason;
};

class SettingsLocationCases : public SettingsLocationTest,
                              public ::testing::WithParamInterface<LocationCase> {
protected:
    std::string Expected(Where where) const {
        switch (where) {
        case Where::ProgramFolder:
            return ProgramFolderIni();
        case Where::PerUser:
            return PerUserIni();
        case Where::Given:
            return GivenIni();
        }
        // Reached only for a value outside the three enumerators.
        return {};
    }
};

// Mode 0555 keeps read and search but takes write from everyone, so nothing new can be created
// inside the folder.
void MakeReadOnly(const std::string& path) {
    ::chmod(path.c_str(), 0555);
}

TEST_P(SettingsLocationCases, TheFileInUseTakesTheDefaultsAndLaterChangesOrSaysWhyNot) {
    const LocationCase& c = GetParam();
    c.arrange(*this);
    const std::string expected = Expected(c.where);
    // Read before start, so that an empty result means the file did not exist yet and should then
    // receive the defaults.
    const std::string before = ReadFile(expected);

    // Place: program folder, base name, given file, configuration home (empty) and home folder.
    const SettingsLocation location = StartFrom({programFolder, "quorvel", chosenFile, "", home});
    EXPECT_EQ(location.file, expected);
    EXPECT_EQ(location.perUser, c.perUser);
    EXPECT_EQ(form->Values().IniFileName, expected);
    // Example: in ReadOnlyPerUserFile the file already holds Defaults, so before is kept; in
    // PerUserFolderCannotBeMade start fails, so the file must stay missing and empty.
    EXPECT_EQ(ReadFile(expected), before.empty() && !c.startReason ? Defaults : before);

    // A port switch is a settings change: it lands in the file in use, or the user hears why not,
    // once, however many writes fail.
    Action("mnuOptionsUseComm2")->trigger();
    // Switching 2, 1, 2 gives three writes; the last one leaves port 2 in the values, whether or
    // not it was saved.
    Action("mnuOptionsUseComm1")->trigger();
    Action("mnuOptionsUseComm2")->trigger();
    EXPECT_EQ(form->Values().CommPortNumber, 2);
    // A failure already reported at start takes the place of any switch failure, so one message in
    // all is expected.
    const char* reason = c.startReason ? c.startReason : c.switchReason;
    if (reason) {
        ASSERT_EQ(dialogs.Messages().size(), 1u);
        const ScriptedDialogs::Message& message = dialogs.Messages().front();
        EXPECT_NE(message.text.find(expected), std::string::npos) << message.text;
        EXPECT_NE(message.text.find(reason), std::string::npos) << message.text;
        EXPECT_EQ(message.title, "Quorvel Monitor");
        // Nothing lost: the file keeps what it held.
        EXPECT_EQ(ReadFile(expected), before);
    } else {
        EXPECT_TRUE(dialogs.Messages().empty());
        EXPECT_NE(ReadFile(expected).find("Comm Port=2\r\n"), std::string::npos);
    }
    // No other candidate got a file.
    for (const Where other : {Where::ProgramFolder, Where::PerUser, Where::Given}) {
        if (other != c.where) {
            EXPECT_FALSE(QFile::exists(QString::fromStdString(Expected(other)))) << Expected(other);
        }
    }
}

// The last argument names each instantiated test after its row's name.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsLocationCases,
    ::testing::Values(LocationCase{"WritableProgramFolder", [](SettingsLocationTest&) {},
                                   Where::ProgramFolder, false, nullptr, nullptr},
                      LocationCase{"ReadOnlyProgramFolder",
                                   [](SettingsLocationTest& fixture) { MakeReadOnly(fixture.programFolder); },
                                   Where::PerUser, true, nullptr, nullptr},
                      LocationCase{"InstalledProgramInAWritableFolder",
                                   [](SettingsLocationTest& fixture) {
                                       // An empty help file at the installed path makes
                                       // RunsInstalled true, so the settings go per-user even
                                       // though bin stays writable.
                                       const QString help = QString::fromStdString(
                                           InstalledHelpFilePath(fixture.programFolder));
                                       QDir().mkpath(QFileInfo(help).absolutePath());
                                       QFile file(help);
                                       // A failed ASSERT here only returns from this lambda, and
                                       // the case goes on.
                                       ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                                   },
                                   Where::PerUser, true, nullptr, nullptr},
                      LocationCase{
                          "ReadOnlyPerUserFile",
                          [](SettingsLocationTest& fixture) {
                              // Bin is read-only, so the per-user file is chosen. It already holds
                              // Defaults and reads fine at start, but it is mode 0444, so the port
                              // switch fails with Permission denied.
                              MakeReadOnly(fixture.programFolder);
                              QDir().mkpath(
                                  QFileInfo(QString::fromStdString(fixture.PerUserIni())).absolutePath());
                              fixture.Write(fixture.PerUserIni(), Defaults);
                              ::chmod(fixture.PerUserIni().c_str(), 0444);
                          },
                          Where::PerUser, true, nullptr, "Permission denied"},
                      LocationCase{"PerUserFolderCannotBeMade",
                                   [](SettingsLocationTest& fixture) {
                                       // Making home/.config/quorvel fails because .config is a
                                       // file, and this is reported once at start.
                                       MakeReadOnly(fixture.programFolder);
                                       // A file where the configuration folder should be.
                                       fixture.Write(fixture.home + "/.config", "");
                                   },
                                   Where::PerUser, true, "Not a directory", nullptr},
                      LocationCase{"SettingsGiven",
                                   [](SettingsLocationTest& fixture) {
                                       QDir().mkpath(QString::fromStdString(fixture.home + "/bench"));
                                       // The folder exists but the file does not, so start writes
                                       // the defaults into it and perUser stays false.
                                       fixture.chosenFile = fixture.GivenIni();
                                   },
                                   Where::Given, false, nullptr, nullptr}),
    [](const ::testing::TestParamInfo<LocationCase>& testCase) { return std::string(testCase.param.name); });

// Both the program folder and the per-user file are unwritable, yet start reports nothing, because
// the file already holds every default and reading needs no write.
TEST_F(SettingsLocationTest, ALoggingOptionsChangeThatCannotBeSavedIsToldAndKeptForTheRun) {
    QDir().mkpath(QFileInfo(QString::fromStdString(PerUserIni())).absolutePath());
    WriteFile(PerUserIni(), Defaults);
    ::chmod(PerUserIni().c_str(), 0444);
    MakeReadOnly(programFolder);
    StartFrom({programFolder, "quorvel", "", "", home});
    ASSERT_TRUE(dialogs.Messages().empty());

    // Queued before the trigger: the options dialog runs modally inside trigger, and this
    // zero-delay timer fires from that dialog's event loop.
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QCheckBox*>(QStringLiteral("chkLog0"))->setChecked(false);
        dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    });
    Action("mnuLogOptions")->trigger();

    // Each list entry is 9 characters (name padded to 8, then a tab), so starting with CCR shows
    // that DCR was dropped for this run.
    EXPECT_EQ(form->Values().LogRegisterList.substr(0, 9), "CCR     \t");
    EXPECT_EQ(ReadFile(PerUserIni()), Defaults);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    // The message text is exactly the shared failure text for this path and reason.
    EXPECT_EQ(dialogs.Messages().front().text, SettingsWriteFailedText(PerUserIni(), "Permission denied"));
}

// A folder with mode 0555 makes the program folder unusable, so the per-user path is chosen and
// the configuration home decides it.
TEST(SettingsLocation, ConfigHomeComesFromTheEnvironmentUnlessItIsRelative) {
    QTemporaryDir dir;
    const std::string readOnly = dir.path().toStdString();
    ::chmod(readOnly.c_str(), 0555);
    EXPECT_EQ(ChooseSettingsLocation({readOnly, "quorvel", "", "/cfg", "/home/u"}).file,
              "/cfg/quorvel/QUORVEL.ini");
    // The relative "cfg" is ignored, and the path falls back to home/.config.
    EXPECT_EQ(ChooseSettingsLocation({readOnly, "quorvel", "", "cfg", "/home/u"}).file,
              "/home/u/.config/quorvel/QUORVEL.ini");
    ::chmod(readOnly.c_str(), 0755);
}

TEST(SettingsLocation, AGivenRelativeFileIsTakenFromTheWorkingFolder) {
    // A relative given file is resolved against the working folder, not the program folder, and
    // never counts as per-user.
    const SettingsLocation location = ChooseSettingsLocation({"/opt/q", "quorvel", "lab.ini", "", "/home/u"});
    EXPECT_EQ(location.file, QDir::current().absoluteFilePath(QStringLiteral("lab.ini")).toStdString());
    EXPECT_FALSE(location.perUser);
}

// A mistyped --settings must not get settings appended to a file that holds something else.
TEST(SettingsFileCheck, OnlyAMissingFileOrTextIsTakenAsASettingsFile) {
    // NotASettingsFile returns an empty string when the file may be used, and otherwise a reason
    // that contains the expected words.
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const struct {
        const char* label;
        std::string bytes; // empty with `missing`
        mode_t mode;
        const char* why; // empty when the file is taken
        // A default member initializer, so rows that leave it out are present files.
        bool missing = false;
    } cases[]{
        {"missing", "", 0644, "", true},
        {"empty", "", 0644, ""},
        {"settings", Defaults, 0644, ""},
        {"text in another language", "[System]\n; Einstellungen f\xc3\xbcr das Labor\n", 0644, ""},
        {"binary data", std::string("QRV\0\1\2\3", 7) + "[System]", 0644, "binary data"},
        {"Latin-1 bytes, not text", "[System]\n; f\xfcr\n", 0644, "binary data"},
        {"a text cut at the end", "[System]\n; f\xc3", 0644, "binary data"},
        {"a long text with a character across the part looked at",
         "[System]\n;" + std::string(64 * 1024 - 11, 'a') + "\xc3\xbc\n", 0644, ""},
        {"a copy of a program, not executable",
         std::string("\x7f"
                     "ELF\2\1\1",
                     7),
         0644, "an executable"},
        {"a script", "#!/bin/sh\necho hello\n", 0644, "an executable"},
        {"text that may be executed", "[System]\r\n", 0755, "an executable"},
    };
    // Each file is named after its label; the missing case writes nothing, so the check sees no
    // file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string file = folder + "/" + c.label + ".ini";
        if (!c.missing) {
            std::ofstream(file, std::ios::binary) << c.bytes;
            ::chmod(file.c_str(), c.mode);
        }
        // The long-text row puts 10 + 65525 = 65535 bytes before a two-byte character, so the
        // character spans bytes 65535 and 65536, across the 64 KiB boundary.
        const std::string why = NotASettingsFile(file);
        if (std::string(c.why).empty())
            EXPECT_EQ(why, "");
        else
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
    // A folder is refused even though it exists.
    EXPECT_EQ(NotASettingsFile(folder), "it is not a regular file");
}

TEST(HelpFile, BesideTheProgramFirstThenTheInstalledDataFolder) {
    QTemporaryDir dir;
    const std::string bin = dir.path().toStdString() + "/bin";
    QDir().mkpath(QString::fromStdString(bin));
    // Makes the parent folders, then an empty file.
    const auto create = [](const std::string& path) {
        QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
        QFile(QString::fromStdString(path)).open(QIODevice::WriteOnly);
    };
    // Neither: the one beside the program, which the viewer reports missing.
    EXPECT_EQ(FindHelpFile(bin), bin + "/Quorvelhelp.txt");
    // With no help file anywhere, the program does not count as installed.
    EXPECT_FALSE(RunsInstalled(bin));

    // The installed path is derived from bin and must come back free of "..".
    create(InstalledHelpFilePath(bin));
    EXPECT_EQ(InstalledHelpFilePath(bin).find(".."), std::string::npos) << "the path is cleaned";
    EXPECT_EQ(FindHelpFile(bin), InstalledHelpFilePath(bin));
    EXPECT_TRUE(RunsInstalled(bin));

    // A copied folder carries its help along and is not an install.
    create(bin + "/Quorvelhelp.txt");
    // A file beside the program wins over the installed one and cancels the installed state.
    EXPECT_EQ(FindHelpFile(bin), bin + "/Quorvelhelp.txt");
    EXPECT_FALSE(RunsInstalled(bin));
}

} // namespace
} // namespace quorvel::test
