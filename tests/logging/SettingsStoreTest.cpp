/*
 * Checks that each SettingsStore save calls its write function once and replaces the file at most
 * once. The file must end up with the same bytes as writing the keys one at a time with
 * profile::WriteString. Replacements are counted from inotify rename events in the temporary
 * folder, and every case starts from the Settings text. A failed write keeps the file as it was
 * but still updates ProgramValues.
 */
#include "logging/SettingsStore.h"

#include "DataLogFixture.h"
#include "logging/LogOptionsDialog.h"
#include "platform/Profile.h"

#include <QCheckBox>
#include <QComboBox>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::test {
namespace {

// Counts how often a file in the folder was replaced: every replacement is a rename onto its name.
class ReplacementCounter {
public:
    // The queue is non-blocking so Replacements stops once it is empty; if inotify cannot be set
    // up the descriptor is negative, and the tests assert Watching before trusting the count.
    explicit ReplacementCounter(const QString& folder) : m_watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (m_watch >= 0)
            ::inotify_add_watch(m_watch, folder.toLocal8Bit().constData(), IN_MOVED_TO);
    }
    ~ReplacementCounter() { ::close(m_watch); }
    ReplacementCounter(const ReplacementCounter&) = delete;
    ReplacementCounter& operator=(const ReplacementCounter&) = delete;

    bool Watching() const { return m_watch >= 0; }
    // Drains every queued event and adds each IN_MOVED_TO to a total kept since construction, so
    // it returns a running count, not the events since the last call.
    int Replacements() {
        alignas(inotify_event) char buffer[16 * 1024];
        // The loop ends when read returns 0 or -1; -1 with EAGAIN is what an empty non-blocking
        // queue gives.
        for (ssize_t length; (length = ::read(m_watch, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->mask & IN_MOVED_TO)
                    ++m_count;
                // Each record is the fixed header followed by len bytes of name, so the next
                // record starts after both.
                at += sizeof(inotify_event) + event->len;
            }
        }
        return m_count;
    }

private:
    int m_watch;
    int m_count = 0;
};

class SettingsStoreTest : public ::testing::Test {
protected:
    // The file and ProgramValues start in agreement, so saving the same choices changes nothing.
    SettingsStoreTest() {
        values.IniFileName = Path("QUORVEL.ini");
        values.LogRegisterList = AllNine;
        values.LogRate = "10";
        WriteFile(values.IniFileName, Settings);
    }
    std::string Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }

    // What writing the same keys one at a time leaves in a copy of the file.
    std::string KeyByKey(const std::vector<profile::Entry>& entries) const {
        const std::string copy = Path("reference.ini");
        WriteFile(copy, Settings);
        for (const profile::Entry& e : entries)
            EXPECT_TRUE(profile::WriteString(e.section.c_str(), e.key.c_str(), e.value.c_str(), copy).Ok());
        return ReadFile(copy);
    }

    static inline const std::string Settings =
        "[Logging]\r\nDCR=True\r\nCCR=True\r\nSCR=True\r\nDTC=True\r\nCTC=True\r\n"
        "MODE/WOE=True\r\nCLR=True\r\nTEMP=True\r\nBAT=True\r\nLog Rate=10\r\n"
        "; kept as it is\r\n[System]\r\nComm Delay=0.07\r\nComm Port=1\r\n";
    QTemporaryDir dir;
    ProgramValues values;
};

// Nine register keys in LogNames order with the given choices, then Log Rate, in the order
// KeyByKey writes them.
std::vector<profile::Entry> LoggingEntries(const char* const (&choices)[9], const char* rate) {
    std::vector<profile::Entry> entries;
    for (std::size_t i = 0; i < 9; ++i)
        entries.push_back({"Logging", std::string(LogNames[i]), choices[i]});
    entries.push_back({"Logging", "Log Rate", rate});
    return entries;
}

TEST_F(SettingsStoreTest, OneOkOfTheOptionsDialogReplacesTheFileOnceWithTheBytesOfKeyByKeyWrites) {
    struct Case {
        const char* what;
        std::vector<int> cleared;
        int interval; // list index, -1 for none
        bool csv;
        const char* rate;
        std::vector<profile::Entry> csvEntry;
        int replacements; // a write that changes nothing leaves the file alone
    };
    const char* const allTrue[9] = {"True", "True", "True", "True", "True", "True", "True", "True", "True"};
    const char* const someCleared[9] = {"False", "True", "True", "True", "True",
                                        "False", "True", "True", "False"};
    // Clearing boxes 0, 5 and 8 turns DCR, MODE/WOE and BAT to False, as in someCleared. Interval
    // index 5 is expected to save Log Rate 60, and no interval saves an empty rate.
    const Case cases[] = {
        {"nothing changed", {}, 1, false, "10", {}, 0},
        {"boxes cleared and the CSV ticked", {0, 5, 8}, 5, true, "60", {{"Logging", "Write CSV", "True"}}, 1},
        {"no interval chosen", {}, -1, false, "", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // File and values are reset for each case, since the previous case's save changed both.
        WriteFile(values.IniFileName, Settings);
        values.LogRegisterList = AllNine;
        values.WriteCsv = false;
        LogOptionsDialog dialog(values);
        for (const int i : c.cleared)
            dialog.chkLog(i).setChecked(false);
        dialog.cboLog().setCurrentIndex(c.interval);
        dialog.chkCsv().setChecked(c.csv);
        dialog.CmdOkClick();

        // Started after the reset, so only renames done by the save are counted.
        ReplacementCounter counter(dir.path());
        ASSERT_TRUE(counter.Watching());
        int writes = 0;
        // Wrapped to count calls: it runs once even when nothing changed, and WriteStrings then
        // leaves the file unreplaced.
        SettingsStore store(values, [&](const std::vector<profile::Entry>& entries, const std::string& file) {
            ++writes;
            return profile::WriteStrings(entries, file);
        });
        ASSERT_TRUE(store.SaveLogOptions(dialog.Choice()).Ok());

        EXPECT_EQ(writes, 1);
        EXPECT_EQ(counter.Replacements(), c.replacements);
        std::vector<profile::Entry> expected =
            LoggingEntries(c.cleared.empty() ? allTrue : someCleared, c.rate);
        expected.insert(expected.end(), c.csvEntry.begin(), c.csvEntry.end());
        EXPECT_EQ(ReadFile(values.IniFileName), KeyByKey(expected));
    }
}

TEST_F(SettingsStoreTest, EachOtherChangeWritesOnlyItsKeyInOneReplacement) {
    struct Case {
        const char* what;
        std::function<Result(SettingsStore&)> save;
        profile::Entry entry;
    };
    // Neither Fast Link nor the Ports section is in Settings, so these cases check that new keys
    // and sections land where a key-by-key write puts them.
    const Case cases[] = {
        {"port", [](SettingsStore& s) { return s.SaveCommPort(2); }, {"System", "Comm Port", "2"}},
        {"fast link", [](SettingsStore& s) { return s.SaveFastLink(true); }, {"System", "Fast Link", "True"}},
        {"port device",
         [](SettingsStore& s) { return s.SavePortDevice(3, "/dev/ttyUSB0"); },
         {"Ports", "3", "/dev/ttyUSB0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(values.IniFileName, Settings);
        ReplacementCounter counter(dir.path());
        ASSERT_TRUE(counter.Watching());
        SettingsStore store(values);
        ASSERT_TRUE(c.save(store).Ok());
        EXPECT_EQ(counter.Replacements(), 1);
        EXPECT_EQ(ReadFile(values.IniFileName), KeyByKey({c.entry}));
    }
    // One ProgramValues is shared by all cases, so these show that the in-memory values kept each
    // change.
    EXPECT_EQ(values.CommPortNumber, 2);
    EXPECT_TRUE(values.FastLink);
}

TEST_F(SettingsStoreTest, AFailedWriteLeavesTheFileAsItWasAndReportsWhy) {
    LogOptionsChoice choice;
    choice.logRate = "30";
    choice.writeCsv = true;

    ASSERT_EQ(::chmod(values.IniFileName.c_str(), 0444), 0);
    const Result readOnly = SettingsStore(values).SaveLogOptions(choice);
    EXPECT_EQ(readOnly.number, EACCES);
    EXPECT_FALSE(readOnly.description.empty());
    EXPECT_EQ(ReadFile(values.IniFileName), Settings);
    // The choice holds for this run all the same, as it did when each key was written on its own.
    EXPECT_EQ(values.LogRegisterList, "");
    EXPECT_EQ(values.LogRate, "30");
    EXPECT_TRUE(values.WriteCsv);

    values.IniFileName = Path("missing/QUORVEL.ini");
    const Result noFolder = SettingsStore(values).SaveFastLink(true);
    EXPECT_EQ(noFolder.number, ENOENT);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
}

TEST(SettingsKeysTest, OnlyTheTwelveSpecifiedKeysHaveDefaultsAndSoReachAFreshFile) {
    std::vector<std::string> withDefault;
    std::vector<std::string> onChangeOnly;
    // Keys go into the two lists in the order settings::Keys gives them, so the checks cover order
    // as well as membership.
    for (const settings::Key& key : settings::Keys())
        (key.WrittenOnlyOnChange() ? onChangeOnly : withDefault).push_back(std::string(key.name));
    EXPECT_EQ(withDefault, (std::vector<std::string>{"DCR", "CCR", "SCR", "DTC", "CTC", "MODE/WOE", "CLR",
                                                     "TEMP", "BAT", "Comm Delay", "Log Rate", "Comm Port"}));
    EXPECT_EQ(onChangeOnly, (std::vector<std::string>{"Fast Link", "Write CSV", "Program Wait"}));
}

} // namespace
} // namespace quorvel::test
