/*
 * Tests the settings loader and the profile reading rules behind it, each test against QUORVEL.ini
 * in a temporary folder of its own. Load fills a fresh ProgramValues from the file, and Content
 * reads the file back byte for byte, so each test can check both the values the program got and
 * what loading wrote. The cases cover first-start defaults, a first start that writes through one
 * closed file and one rename, keys that are read but never written, a table of odd values, the
 * 59-character cap of ReadIniValue, the Ports section, and the number conversions.
 */
#include "app/Settings.h"

#include "platform/QtSerialPort.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <sys/inotify.h>
#include <unistd.h>

namespace quorvel::test {
namespace {

// The list when every register is logged: each name is padded to 8 characters and followed by a
// tab, so each entry is 9 characters, in the file's key order; substr(9) drops DCR.
const std::string AllNine =
    "DCR     \tCCR     \tSCR     \tDTC     \tCTC     \tMODE/WOE\tCLR     \tTEMP    \tBAT     \t";

class SettingsTest : public ::testing::Test {
protected:
    std::string Ini() const { return dir.filePath("QUORVEL.ini").toStdString(); }
    std::string Content() const {
        std::ifstream in(Ini(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Binary mode keeps the CRLF line ends exactly as written.
    void Write(const std::string& bytes) const { std::ofstream(Ini(), std::ios::binary) << bytes; }
    // A new ProgramValues on each call, so the result depends only on the file.
    ProgramValues Load() const {
        ProgramValues values;
        values.IniFileName = Ini();
        LoadSettings(values);
        return values;
    }
    // Each test gets a new folder, so the settings file starts out missing.
    QTemporaryDir dir;
};

TEST_F(SettingsTest, FirstStartWritesTheTwelveKeysInReadingOrder) {
    const ProgramValues values = Load();
    EXPECT_EQ(Content(),
              "[Logging]\r\nDCR=True\r\nCCR=True\r\nSCR=True\r\nDTC=True\r\nCTC=True\r\nMODE/WOE=True\r\n"
              "CLR=True\r\nTEMP=True\r\nBAT=True\r\nLog Rate=10\r\n"
              "[System]\r\nComm Delay=0.07\r\nComm Port=1\r\n");
    EXPECT_EQ(values.LogRegisterList, AllNine);
    EXPECT_FLOAT_EQ(values.CommDelay, 0.07f);
    EXPECT_EQ(values.LogRate, "10");
    EXPECT_EQ(values.CommPortNumber, 1);
    // These three values come from no key in the file, yet a load must still set them.
    EXPECT_FLOAT_EQ(values.DesignCapacity, 1650.0f);
    EXPECT_FLOAT_EQ(values.OperateCurrent, 400.0f);
    EXPECT_FLOAT_EQ(values.SenseResistor, 0.02f);

    // A second start finds everything and writes nothing.
    const std::string first = Content();
    // Everything is present now, so a second load must leave the bytes unchanged.
    Load();
    EXPECT_EQ(Content(), first);
}

TEST_F(SettingsTest, AFreshFileHoldsEachKeyWithADefaultAndNoneThatOnlyTheUserWrites) {
    Load();
    for (const settings::Key& key : settings::Keys()) {
        const std::string section(key.section);
        const std::string name(key.name);
        std::string value;
        // The sentinel default tells a missing key apart from an empty value; 60 is the size
        // passed for the value.
        profile::GetString(section.c_str(), name.c_str(), "<absent>", value, 60, Ini());
        // Keys written only on change must be absent from a fresh file; every other key must hold
        // its default text.
        EXPECT_EQ(value, key.WrittenOnlyOnChange() ? "<absent>" : std::string(key.defaultValue)) << name;
    }
}

TEST_F(SettingsTest, FirstStartReplacesTheFileOnce) {
    // Every replacement of the file is a rename onto its name.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Writing in place would give a close-after-write with no rename; one of each means the
    // contents went into one other file that was then renamed onto the settings file.
    ASSERT_GE(::inotify_add_watch(watch, dir.path().toLocal8Bit().constData(), IN_MOVED_TO | IN_CLOSE_WRITE),
              0);
    Load();
    int renames = 0;
    int temporaryFiles = 0;
    // Aligned so the cast to inotify_event below is valid; 64 KiB holds many events per read.
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t length; (length = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->mask & IN_MOVED_TO)
                ++renames;
            if (event->mask & IN_CLOSE_WRITE)
                ++temporaryFiles;
            // Each event carries a name of len bytes after its fixed header, so the next event
            // starts after both.
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    EXPECT_EQ(renames, 1);
    EXPECT_EQ(temporaryFiles, 1);
}

// Loading must read Fast Link and Program Wait but never add or change them in the file.
TEST_F(SettingsTest, FastLinkKeysAreReadButNeverWrittenByLoading) {
    struct Case {
        const char* what;
        std::string system; // lines of [System]
        bool fastLink;
        std::optional<float> programWait;
    };
    const Case cases[] = {
        {"absent", "", false, std::nullopt},
        {"on", "Fast Link=True\r\n", true, std::nullopt},
        {"only True turns it on", "Fast Link=true\r\n", false, std::nullopt},
        {"off", "Fast Link=False\r\n", false, std::nullopt},
        {"no wait", "Fast Link=True\r\nProgram Wait=0\r\n", true, 0.0f},
        {"wait with a comment", "Program Wait=0.25 ; seconds\r\n", false, 0.25f},
        {"wait as Val reads it", "Program Wait= .5s\r\n", false, 0.5f},
        {"empty wait is not set", "Program Wait=\r\n", false, std::nullopt},
        {"no number is not set", "Program Wait=soon\r\n", false, std::nullopt},
    };
    for (const Case& c : cases) {
        // All twelve default keys are present, so loading has nothing to add and the file must
        // stay exactly as written.
        const std::string file = "[Logging]\r\nDCR=True\r\nCCR=True\r\nSCR=True\r\nDTC=True\r\nCTC=True\r\n"
                                 "MODE/WOE=True\r\nCLR=True\r\nTEMP=True\r\nBAT=True\r\nLog Rate=10\r\n"
                                 "[System]\r\nComm Delay=0.07\r\nComm Port=1\r\n" +
                                 c.system;
        Write(file);
        const ProgramValues values = Load();
        EXPECT_EQ(values.FastLink, c.fastLink) << c.what;
        EXPECT_EQ(values.ProgramWait.has_value(), c.programWait.has_value()) << c.what;
        // Compared only when both are set; a mismatch in presence is already reported above.
        if (values.ProgramWait && c.programWait) {
            EXPECT_FLOAT_EQ(*values.ProgramWait, *c.programWait) << c.what;
        }
        EXPECT_EQ(Content(), file) << c.what;
    }
}

TEST_F(SettingsTest, SavingTheFastLinkWritesOnlyItsKey) {
    ProgramValues values = Load();
    const std::string fresh = Content();
    ASSERT_TRUE(SettingsStore(values).SaveFastLink(true).Ok());
    EXPECT_TRUE(values.FastLink);
    // [System] is the last section, so the new key lands at the end of the file; the second save
    // rewrites the same line in place instead of adding one.
    EXPECT_EQ(Content(), fresh + "Fast Link=True\r\n");
    EXPECT_TRUE(Load().FastLink);
    ASSERT_TRUE(SettingsStore(values).SaveFastLink(false).Ok());
    EXPECT_FALSE(values.FastLink);
    EXPECT_EQ(Content(), fresh + "Fast Link=False\r\n");
    EXPECT_FALSE(Load().FastLink);
}

TEST_F(SettingsTest, SettingsFileIsTheUpperCaseBaseNameInTheProgramFolder) {
    // The base name is upper-cased and ".ini" added; with "/" as the folder, no double slash
    // appears.
    EXPECT_EQ(SettingsFileName("/opt/quorvel", "quorvel"), "/opt/quorvel/QUORVEL.ini");
    EXPECT_EQ(SettingsFileName("/", "Quorvel-Monitor"), "/QUORVEL-MONITOR.ini");
}

struct SettingsCase {
    const char* name;
    std::string file;
    std::string logRegisterList;
    float commDelay;
    std::string logRate;
    std::int16_t commPort;
    // Both checks are skipped for an empty string.
    std::string fileContains; // a line the file holds afterwards ("" for none)
    std::string fileLacks;    // a line it no longer holds ("" for none)
};

const std::string RestOfLogging =
    "CCR=True\r\nSCR=True\r\nDTC=True\r\nCTC=True\r\nMODE/WOE=True\r\nCLR=True\r\n"
    "TEMP=True\r\nBAT=True\r\nLog Rate=10\r\n";

class SettingsCases : public SettingsTest, public ::testing::WithParamInterface<SettingsCase> {};

// Most files here hold only a part of the keys; loading fills in the rest, and the values come
// from both.
TEST_P(SettingsCases, ReadLikeTheProfileRulesSay) {
    const SettingsCase& c = GetParam();
    Write(c.file);
    const ProgramValues values = Load();
    EXPECT_EQ(values.LogRegisterList, c.logRegisterList);
    EXPECT_FLOAT_EQ(values.CommDelay, c.commDelay);
    EXPECT_EQ(values.LogRate, c.logRate);
    EXPECT_EQ(values.CommPortNumber, c.commPort);
    const std::string after = Content();
    if (!c.fileContains.empty()) {
        EXPECT_NE(after.find(c.fileContains), std::string::npos) << after;
    }
    if (!c.fileLacks.empty()) {
        EXPECT_EQ(after.find(c.fileLacks), std::string::npos) << after;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, SettingsCases,
    ::testing::Values(
        SettingsCase{"EmptyCommPortIsRewritten", "[System]\r\nComm Port=\r\n", AllNine, 0.07f, "10", 1,
                     "\r\nComm Port=1\r\n", "Comm Port=\r\n"},
        SettingsCase{"CommentAfterSemicolon", "[System]\r\nComm Delay=0.1 ; seconds per reply\r\n", AllNine,
                     0.1f, "10", 1, "Comm Delay=0.1 ; seconds per reply\r\n", ""},
        SettingsCase{"LowerCaseTrueIsNotTrue", "[Logging]\r\nDCR=true\r\n", AllNine.substr(9), 0.07f, "10", 1,
                     "DCR=true\r\n", "DCR=True"},
        SettingsCase{"AllNineFalse",
                     "[Logging]\r\nDCR=False\r\nCCR=False\r\nSCR=False\r\nDTC=False\r\nCTC=False\r\n"
                     "MODE/WOE=False\r\nCLR=False\r\nTEMP=False\r\nBAT=False\r\n",
                     "", 0.07f, "10", 1, "", "=True"},
        SettingsCase{"CommDelayNotANumber", "[System]\r\nComm Delay=soon\r\n", AllNine, 0.0f, "10", 1,
                     "Comm Delay=soon\r\n", "Comm Delay=0.07"},
        SettingsCase{"CommDelayLeadingNumber", "[System]\r\nComm Delay=0.25s\r\n", AllNine, 0.25f, "10", 1,
                     "", ""},
        SettingsCase{"CommDelayTooLargeForSingle", "[System]\r\nComm Delay=1e60\r\n", AllNine, 0.0f, "10", 1,
                     "", ""},
        SettingsCase{"CommPortNotANumber", "[System]\r\nComm Port=COM2\r\n", AllNine, 0.07f, "10", 0,
                     "Comm Port=COM2\r\n", "Comm Port=1"},
        SettingsCase{"CommPortTrailingText", "[System]\r\nComm Port=2x\r\n", AllNine, 0.07f, "10", 0, "", ""},
        SettingsCase{"CommPortRoundsHalfToEven", "[System]\r\nComm Port=2.5\r\n", AllNine, 0.07f, "10", 2, "",
                     ""},
        SettingsCase{"CommPortOutOfRange", "[System]\r\nComm Port=70000\r\n", AllNine, 0.07f, "10", 0, "",
                     ""},
        SettingsCase{"LogRateKeptAsText", "[Logging]\r\nLog Rate=30 ; half a minute\r\n", AllNine, 0.07f,
                     "30", 1, "", ""},
        SettingsCase{"SemicolonOnlyIsAnEmptyValueAndStays", "[Logging]\r\nLog Rate=;none\r\n", AllNine, 0.07f,
                     "", 1, "Log Rate=;none\r\n", "Log Rate=10"}),
    [](const ::testing::TestParamInfo<SettingsCase>& testCase) { return std::string(testCase.param.name); });

// Only "True" turns the option on; loading never adds the key, and it leaves an existing line as
// it was.
TEST_F(SettingsTest, TheCsvOptionIsOnOnlyForTrueAndIsNeverWrittenBack) {
    const std::vector<std::pair<std::string, bool>> cases{
        {"", false},
        {"[Logging]\r\nWrite CSV=True\r\n", true},
        {"[Logging]\r\nWrite CSV=true\r\n", false},
        {"[Logging]\r\nWrite CSV=False\r\n", false},
        {"[Logging]\r\nWrite CSV=\r\n", false},
    };
    for (const auto& [file, on] : cases) {
        SCOPED_TRACE(file);
        Write(file);
        EXPECT_EQ(Load().WriteCsv, on);
        const std::string after = Content();
        // After load, the key is present exactly when it was present before.
        EXPECT_EQ(after.find("Write CSV") == std::string::npos, file.find("Write CSV") == std::string::npos);
        if (!file.empty()) {
            // The key's line, without the section header, is still in the file.
            EXPECT_NE(after.find(file.substr(std::string("[Logging]\r\n").size())), std::string::npos);
        }
    }
}

TEST_F(SettingsTest, ReadIniValueReturnsAtMost59Characters) {
    const std::string longValue(80, 'v');
    Write("[Device]\r\nName=" + longValue + "\r\n");
    // The 80-character value comes back as its first 59 characters.
    EXPECT_EQ(ReadIniValue("Device", "Name", "", Ini()), std::string(59, 'v'));
    // A ";" beyond the 59th character is never seen, so nothing is cut at it.
    Write("[Device]\r\nName=" + std::string(59, 'a') + ";comment\r\n");
    // The ";" would be the 60th character, outside the cap.
    EXPECT_EQ(ReadIniValue("Device", "Name", "", Ini()), std::string(59, 'a'));
}

TEST_F(SettingsTest, ReadIniValueTrimsOnlyWhenItCutsAComment) {
    // Leading spaces are always dropped. Trailing spaces stay unless a comment was cut off, which
    // turns "a b  " into "a b"; the closing quote shows the kept spaces.
    Write("[s]\r\nplain=  a b  \"\r\nnoted=  a b  ; note\r\n");
    EXPECT_EQ(ReadIniValue("s", "plain", "", Ini()), "a b  \"");
    EXPECT_EQ(ReadIniValue("s", "noted", "", Ini()), "a b");
}

TEST_F(SettingsTest, MissingKeyWithEmptyDefaultWritesNothing) {
    // Image files are read with an empty default: a missing key must not create or change the file.
    EXPECT_EQ(ReadIniValue("Flash Data", "Row 1", "", Ini()), "");
    // Without a default there is nothing to write, so a missing file stays missing.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Ini())));
    Write("[Device]\r\nType=Quorvel\r\n");
    EXPECT_EQ(ReadIniValue("Flash Data", "Row 1", "", Ini()), "");
    EXPECT_EQ(Content(), "[Device]\r\nType=Quorvel\r\n");
}

TEST_F(SettingsTest, PortsSectionMapsPortNumbersAndIsNeverWritten) {
    Write(
        "[Ports]\r\n1=/dev/ttyUSB0\r\n2 = /tmp/a very long folder name that is longer than any setting value "
        "could be/board\r\n");
    const PortDeviceResolver resolve = PortsSectionResolver(Ini());
    EXPECT_EQ(resolve(1).path, "/dev/ttyUSB0");
    EXPECT_EQ(resolve(1).source, Ini());
    EXPECT_EQ(resolve(2).path,
              "/tmp/a very long folder name that is longer than any setting value could be/board");
    // Ports not listed fall back to the system's own name, with an empty source.
    EXPECT_EQ(resolve(3).path, DefaultPortDevice(3));
    EXPECT_EQ(resolve(3).source, "") << "the system's own name comes from no settings file";
    const std::string before = Content();
    Load();
    const std::string after = Content();
    // Loading adds the missing keys after the existing text but leaves that text, Ports included,
    // as the prefix of the file.
    EXPECT_EQ(after.substr(0, before.size()), before);
    EXPECT_EQ(after.find("[Ports]", 1), std::string::npos);
}

// LeadingNumber skips spaces even between digits (" 1 5.5" gives 15.5) and ignores a dangling
// exponent ("3e" gives 3); text with no number gives 0. WholeNumber16 needs the whole text to be a
// number: 3.5 rounds to 4, 32768 is out of range and gives 0, and hex or "inf" gives 0.
TEST(NumberConversionTest, ClassicConversionsOfText) {
    EXPECT_FLOAT_EQ(LeadingNumber("0.07"), 0.07f);
    EXPECT_FLOAT_EQ(LeadingNumber(" 1 5.5 volts"), 15.5f);
    EXPECT_FLOAT_EQ(LeadingNumber("-.5"), -0.5f);
    EXPECT_FLOAT_EQ(LeadingNumber("2e-2x"), 0.02f);
    EXPECT_FLOAT_EQ(LeadingNumber("3e"), 3.0f);
    EXPECT_FLOAT_EQ(LeadingNumber("abc"), 0.0f);
    EXPECT_FLOAT_EQ(LeadingNumber(""), 0.0f);
    EXPECT_EQ(WholeNumber16(" 3 "), 3);
    EXPECT_EQ(WholeNumber16("+2"), 2);
    EXPECT_EQ(WholeNumber16("3.5"), 4);
    EXPECT_EQ(WholeNumber16("-32768"), -32768);
    EXPECT_EQ(WholeNumber16("32768"), 0);
    EXPECT_EQ(WholeNumber16(""), 0);
    EXPECT_EQ(WholeNumber16("inf"), 0);
    EXPECT_EQ(WholeNumber16("0x10"), 0);
}

} // namespace
} // namespace quorvel::test
