/*
 * Drives the program's start-up through the fixture's Start() and checks what happens at each
 * stage. The fixture's scripted port and dialogs record every frame and message, and the virtual
 * runtime supplies the clock. Wake frames and ROM ID reads go out while the splash shows and
 * before scanning is on. Then the splash hides and polling starts. The remaining tests vary the
 * settings file, the port number, a failing open or an early splash close. In each case start-up
 * still ends with the scan checked. The parameterised suites feed malformed settings files and
 * [Ports] entries through the same start.
 */
#include "AppFixture.h"
#include "app/Settings.h"
#include "app/StatusBar.h"
#include "platform/QtSerialPort.h"

#include <QAction>
#include <QLabel>
#include <cstdio>
#include <random>

namespace quorvel::test {
namespace {

class StartupTest : public AppFixture {};

// The responder wraps the fixture's board and records, at each frame, whether the splash was
// visible and the scan checked, so the order of start-up steps can be checked frame by frame
// afterwards.
TEST_F(StartupTest, WakesTheBoardReadsTheRomIdAndOnlyThenStartsPolling) {
    std::vector<bool> splashShownAtFrame;
    std::vector<bool> scanAtFrame;
    port.SetResponder([this, &splashShownAtFrame, &scanAtFrame,
                       board = ScriptedPort::Board(memory)](const ScriptedPort::Bytes& frame) {
        splashShownAtFrame.push_back(about->isVisible());
        scanAtFrame.push_back(form->Polling().ScanChecked());
        return board(frame);
    });
    Start();

    // Two wake frames ('R' at address 0) must precede the ROM ID frames, and nothing else may be
    // sent before polling begins.
    std::vector<ScriptedPort::Bytes> expected{Frame('R', 0), Frame('R', 0)};
    const auto rom = RomIdFrames();
    expected.insert(expected.end(), rom.begin(), rom.end());
    EXPECT_EQ(SentFrames(), expected);
    EXPECT_EQ(scanAtFrame, std::vector<bool>(expected.size(), false));
    EXPECT_EQ(splashShownAtFrame, std::vector<bool>(expected.size(), true));

    EXPECT_EQ(Find<QLabel>("lblRomId")->text().toStdString(), RomIdText);
    EXPECT_TRUE(form->Polling().ScanChecked());
    EXPECT_TRUE(form->Polling().PollingTimer().Enabled());
    EXPECT_FALSE(about->isVisible());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), "Quorvel Monitor");
    EXPECT_TRUE(form->Values().CommOk);
    EXPECT_EQ(port.OpenedPorts(), std::vector<int>{1});
    EXPECT_TRUE(dialogs.Messages().empty());
    // The menu item for the port in use is disabled, so with port 1 open only "Use Comm 2" stays
    // enabled.
    EXPECT_FALSE(Action("mnuOptionsUseComm1")->isEnabled());
    EXPECT_TRUE(Action("mnuOptionsUseComm2")->isEnabled());
    EXPECT_EQ(form->Values().IniFileName, Ini());
    // Start-up writes the chosen port back into the settings file.
    EXPECT_NE(ReadFile(Ini()).find("Comm Port=1\r\n"), std::string::npos);
}

TEST_F(StartupTest, FastLinkFromTheSettingsFileSpeedsUpTheStartFramesAndIsShown) {
    struct Case {
        const char* what;
        std::string file;
        // With the board answering after 0.01 s, a gap of 0.01 s means each frame follows its
        // reply at once, while 0.07 s means a fixed wait.
        double frameGapSeconds; // between the frames of the start: the board answers after 0.01 s
        bool shown;
    };
    const Case cases[] = {
        {"no key", "", 0.07, false},
        {"True", "[System]\r\nFast Link=True\r\n", 0.01, true},
        {"lower case", "[System]\r\nFast Link=true\r\n", 0.07, false},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh start: the window and splash are destroyed, the recorded frames
        // cleared, the port closed and the settings file removed, so nothing carries over from the
        // previous case.
        form.reset();
        about.reset();
        port.ClearFrames();
        if (port.PortOpen())
            port.SetPortOpen(false);
        std::remove(Ini().c_str());
        if (!c.file.empty())
            WriteFile(Ini(), c.file);
        Start();
        const auto& frames = port.Frames();
        // Ten frames in every case: the two wake frames plus the ROM ID reads, so the gaps
        // compared are all start-up gaps.
        ASSERT_EQ(frames.size(), 10u) << c.what;
        for (std::size_t i = 1; i < frames.size(); ++i)
            EXPECT_NEAR(frames[i].atSeconds - frames[i - 1].atSeconds, c.frameGapSeconds, 1e-6)
                << c.what << i;
        EXPECT_EQ(Action("mnuOptionsFastLink")->isChecked(), c.shown) << c.what;
        EXPECT_EQ(form->Status().FastLinkPanel() != nullptr, c.shown) << c.what;
        // The file gains nothing for the fast link at start-up.
        EXPECT_EQ(ReadFile(Ini()).find("Fast Link"), c.file.find("Fast Link")) << c.what;
    }
}

TEST_F(StartupTest, OtherPortNumbersDisableUseComm2) {
    WriteFile(Ini(), "[System]\r\nComm Port=3\r\n");
    Start();
    // Only port 3 is opened; since it matches neither menu item, "Use Comm 1" is enabled, but "Use
    // Comm 2" is disabled too.
    EXPECT_EQ(port.OpenedPorts(), std::vector<int>{3});
    EXPECT_TRUE(Action("mnuOptionsUseComm1")->isEnabled());
    EXPECT_FALSE(Action("mnuOptionsUseComm2")->isEnabled());
}

TEST_F(StartupTest, MissingPortIsReportedDuringTheSplashAndStartUpCompletes) {
    // Opening port 1 fails as not available; the message must appear while the splash is still up,
    // and no frame may be sent, yet scanning is still switched on.
    port.SetOpenResult(1, {SerialError::PortNotAvailable, "No such file or directory"});
    std::vector<bool> splashShown;
    dialogs.SetOnMessage(
        [this, &splashShown](const ScriptedDialogs::Message&) { splashShown.push_back(about->isVisible()); });
    Start();

    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(
        dialogs.Messages()[0].text,
        "Comm Port 1 is not available on this computer. You may use the options menu to change the port.");
    EXPECT_EQ(dialogs.Messages()[0].title, "Quorvel Monitor");
    EXPECT_EQ(splashShown, std::vector<bool>{true});
    EXPECT_FALSE(form->Values().CommOk);
    EXPECT_TRUE(Action("mnuOptionsUseComm1")->isEnabled());
    EXPECT_TRUE(Action("mnuOptionsUseComm2")->isEnabled());
    EXPECT_TRUE(SentFrames().empty());
    EXPECT_TRUE(form->Polling().ScanChecked());
    EXPECT_FALSE(about->isVisible());
}

TEST_F(StartupTest, SplashClosedEarlyByItsPictureStaysHidden) {
    // At 0.2 s on the virtual clock the splash's picture is clicked, closing it before start-up
    // would; it must not reappear when start-up finishes, and the click beeps once.
    runtime.ScheduleAfter(0.2, [this] { about->AboutOKClick(); });
    Start();
    EXPECT_EQ(dialogs.Beeps(), 1);
    EXPECT_FALSE(about->isVisible());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->Polling().ScanChecked());
}

// Settings files no one should write, but someone will: start-up must get through them with the
// values the profile rules give.
struct BadFile {
    // Used as the suffix of the test's name by the instantiation's name generator.
    const char* name;
    // Built only when the test runs, so the 10 MB and 64 KB contents are not held by the parameter
    // list.
    std::function<std::string()> bytes;
    // The port number and comm delay that start-up must arrive at from this file.
    std::int16_t commPort;
    float commDelay;
};

std::string RandomBytes(std::size_t count) {
    // Fixed seed, so every run writes the same bytes.
    std::mt19937 random(7);
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    bytes[0] = 'x'; // not a UTF-16 mark, which the writer refuses
    return bytes;
}

class BadSettingsFile : public StartupTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadSettingsFile, StartUpCompletes) {
    const std::string original = GetParam().bytes();
    WriteFile(Ini(), original);
    Start();
    EXPECT_TRUE(form->Polling().ScanChecked());
    EXPECT_FALSE(about->isVisible());
    EXPECT_EQ(form->Values().CommPortNumber, GetParam().commPort);
    EXPECT_FLOAT_EQ(form->Values().CommDelay, GetParam().commDelay);
    // What was there stays, and a second start reads the same values without writing again.
    const std::string after = ReadFile(Ini());
    // The part checked to be unchanged is the file up to its first '\n', capped at 4096 bytes;
    // with no newline, find gives npos and the cap applies.
    const std::string firstLine = original.substr(0, std::min<std::size_t>(original.find('\n'), 4096));
    EXPECT_EQ(after.compare(0, firstLine.size(), firstLine), 0);
    // A second load into fresh values must give the same settings and leave the file byte for byte
    // as the first start left it.
    ProgramValues again;
    again.IniFileName = Ini();
    LoadSettings(again);
    EXPECT_EQ(again.CommPortNumber, form->Values().CommPortNumber);
    EXPECT_EQ(again.LogRegisterList, form->Values().LogRegisterList);
    EXPECT_EQ(ReadFile(Ini()), after);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadSettingsFile,
    ::testing::Values(
        BadFile{"Binary", [] { return RandomBytes(64 * 1024); }, 1, 0.07f},
        BadFile{"TenMegabytes",
                [] {
                    std::string big;
                    const std::string line = "; filler line of a settings file that grew without bounds\r\n";
                    // Appends whole filler lines until the text reaches 10 MiB; the keys follow at
                    // the very end.
                    while (big.size() < 10 * 1024 * 1024)
                        big += line;
                    // Every key is there, so the start reads the whole file twelve times and writes nothing.
                    return big + "[Logging]\r\nDCR=True\r\nCCR=True\r\nSCR=True\r\nDTC=True\r\nCTC=True\r\n"
                                 "MODE/WOE=True\r\nCLR=True\r\nTEMP=True\r\nBAT=True\r\nLog Rate=10\r\n"
                                 "[System]\r\nComm Delay=0.05\r\nComm Port=2\r\n";
                },
                2, 0.05f},
        BadFile{"VeryLongLines",
                [] {
                    // The delay's digits run on as 0.0555…, which reads as 1/18. The 300000 spaces
                    // before the port's "2" are skipped, giving port 2.
                    return std::string(300000, 'x') + "\r\n[System]\r\nComm Delay=0.05" +
                           std::string(300000, '5') + "\r\nComm Port=" + std::string(300000, ' ') + "2\r\n";
                },
                2, 1.0f / 18.0f},
        BadFile{"DuplicateSections",
                [] { return std::string("[System]\r\nComm Port=2\r\n[System]\r\nComm Port=3\r\n"); }, 2,
                0.07f},
        BadFile{"NoFinalNewline", [] { return std::string("[System]\r\nComm Port=2"); }, 2, 0.07f},
        BadFile{"ByteOrderMark",
                // The mark spoils the first header, so these keys are not found and the defaults apply.
                [] { return std::string("\xEF\xBB\xBF[System]\r\nComm Port=2\r\n"); }, 1, 0.07f}),
    [](const ::testing::TestParamInfo<BadFile>& testCase) { return std::string(testCase.param.name); });

// [Ports] pointing at something that is not a serial device: the open fails with a message that says
// so, and the program runs on without a port.
struct PortTarget {
    // The test's name suffix, as with BadFile.
    const char* name;
    // Builds the [Ports] target inside the test's folder.
    std::function<std::string(const std::string& folder)> makePath;
    // The message must begin with this text.
    std::string messageStart;
};

class PortsEntryTest : public StartupTest, public ::testing::WithParamInterface<PortTarget> {};

TEST_P(PortsEntryTest, OpenFailsWithAClearMessage) {
    const std::string target = GetParam().makePath(folder);
    WriteFile(Ini(), "[Ports]\r\n1=" + target + "\r\n");
    // A real serial port whose port names come from the [Ports] section of this settings file,
    // with a window and splash built on it, so that the open of the target really happens.
    QtSerialPort realPort(PortsSectionResolver(Ini()));
    AppEnvironment realEnv{
        runtime, realPort, dialogs, folder, "quorvel", Twips(96.0), [this] { ++exitCalls; }, {}, {}};
    AboutBox realAbout(dialogs, realEnv.twips, "");
    MainWindow realForm(realEnv, realAbout);
    Main(realAbout, realForm, runtime);

    ASSERT_EQ(dialogs.Messages().size(), 1u);
    const std::string text = dialogs.Messages()[0].text;
    EXPECT_EQ(text.rfind(GetParam().messageStart, 0), 0u) << text;
    // For the "Error #" cases the message must also name the target as not a serial device; the
    // missing path only gets the not-available text.
    if (GetParam().messageStart.rfind("Error #", 0) == 0) {
        EXPECT_NE(text.find(target + " is not a serial device"), std::string::npos) << text;
    }
    EXPECT_FALSE(realForm.Values().CommOk);
    EXPECT_FALSE(realPort.PortOpen());
    EXPECT_TRUE(realForm.Polling().ScanChecked());
}

INSTANTIATE_TEST_SUITE_P(
    Targets, PortsEntryTest,
    ::testing::Values(
        PortTarget{"Directory", [](const std::string& folder) { return folder; }, "Error #: 8020"},
        PortTarget{"RegularFile",
                   [](const std::string& folder) {
                       // A regular file exists at this path, so the open does not fail as "not
                       // available".
                       const std::string path = folder + "/not-a-port";
                       std::ofstream(path) << "hello";
                       return path;
                   },
                   "Error #: 8020"},
        PortTarget{"MissingPath", [](const std::string& folder) { return folder + "/gone/tty"; },
                   "Comm Port 1 is not available on this computer."}),
    [](const ::testing::TestParamInfo<PortTarget>& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace quorvel::test
