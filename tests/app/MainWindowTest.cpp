/*
 * Tests the main window that AppFixture builds: menu captions and their order, which panels and
 * File items each page tab shows or enables, reaching pages by keyboard, caption hover colours,
 * how menus, help, About, logging options and fast link pause or resume polling, exit and close,
 * and the fixed window geometry and status bar. Each fixture runs Start() in its constructor. Each
 * test then drives widgets through the fixture's Click, Hover, Find and Action helpers. It checks
 * the results on form and on the fixture's fakes: port, dialogs, runtime, helpOpened and
 * exitCalls. A last test checks CenterForm on a bare widget with no fixture.
 */
#include "AppFixture.h"
#include "app/PageTabs.h"
#include "app/StatusBar.h"
#include "app/WindowGeometry.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>

namespace quorvel::test {
namespace {

class MainWindowTest : public AppFixture {
protected:
    // Start() runs before every test body, so each test begins with form built and the fake port
    // opened on port 1.
    MainWindowTest() { Start(); }

    // Tab indices follow the captions checked below: 0 is Registers, 1 Ram, 2 Flash; 3 and 4 are
    // hidden at start.
    QLineEdit* Tab(int index) const { return form->Tabs().Tab(index); }
    QWidget* Surface() const { return form->centralWidget(); }
    // Looks the menu action up by object name; a missing name is not guarded here.
    bool Enabled(const char* action) const { return Action(action)->isEnabled(); }
    // A point of the surface with no control on it (inside the banner's white margin).
    QPoint BareSurfacePoint() const { return QPoint(20, 10); }
};

// Separators are recorded as empty strings, so their positions between items are checked along
// with the captions.
TEST_F(MainWindowTest, MenusCarryTheirCaptionsInOrder) {
    const std::vector<std::pair<const char*, std::vector<std::string>>> menus{
        {"mnuFile",
         {"&Open Flash File", "&Save Flash File", "", "&Open RAM File", "&Save RAM File", "",
          "Open &Trend File", "", "Start Data &Log", "", "E&xit"}},
        {"mnuOptions",
         {"Use Comm &1", "Use Comm &2", "Choose &Port...", "", "&Logging Options", "", "&Fast Link"}},
        {"mnuHelp", {"&Topics", "&About"}},
    };
    std::vector<std::string> titles;
    // Only the menu bar's top-level actions are read here; their items come from the named QMenu
    // objects below.
    for (QAction* top : form->menuBar()->actions())
        titles.push_back(top->text().toStdString());
    EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&Options", "&Help"}));
    for (const auto& [name, items] : menus) {
        std::vector<std::string> captions;
        for (QAction* item : Find<QMenu>(name)->actions())
            captions.push_back(item->isSeparator() ? "" : item->text().toStdString());
        EXPECT_EQ(captions, items) << name;
    }
}

TEST_F(MainWindowTest, PagesSwitchPanelsAndFileMenuItems) {
    // A page of -1 means no tab is clicked, so the first row checks the start-up state.
    struct Expected {
        int page;
        bool registers, ram, flash, flashFiles, ramFiles;
    };
    // Start-up shows the register page; then each tab in turn, and the selected one again.
    const std::vector<Expected> steps{{-1, true, false, false, false, false},
                                      {1, false, true, false, false, true},
                                      {2, false, false, true, true, false},
                                      {2, false, false, true, true, false},
                                      {0, true, false, false, false, false}};
    // Rows run in order on one window, so each row also checks that the row before it left nothing
    // behind, e.g. clicking Flash twice keeps the same state.
    for (const Expected& step : steps) {
        if (step.page >= 0)
            Click(Tab(step.page));
        const std::string at = "after page " + std::to_string(step.page);
        EXPECT_EQ(!Find<QWidget>("picRegisters")->isHidden(), step.registers) << at;
        EXPECT_EQ(!Find<QWidget>("picRam")->isHidden(), step.ram) << at;
        EXPECT_EQ(!Find<QWidget>("picFlash")->isHidden(), step.flash) << at;
        EXPECT_EQ(Enabled("mnuFileOpenFlash"), step.flashFiles) << at;
        EXPECT_EQ(Enabled("mnuFileSaveFlashAs"), step.flashFiles) << at;
        EXPECT_EQ(Enabled("mnuFileOpenRam"), step.ramFiles) << at;
        EXPECT_EQ(Enabled("mnuFileSaveRamAs"), step.ramFiles) << at;
        // The scan box, its label and the sleep button belong to the register page and follow its
        // visibility.
        for (const char* control : {"chkScan", "lblScan", "cmdSleep"})
            EXPECT_EQ(!Find<QWidget>(control)->isHidden(), step.registers) << at << " " << control;
        // Start-up counts as tab 0 selected, so the -1 row expects frame 0 to be marked.
        const int selected = step.page < 0 ? 0 : step.page;
        for (int i = 0; i < PageTabs::Count; ++i) {
            const RoundedFrame* frame = form->Tabs().Frame(i);
            // The selected frame is drawn 4 px red and every other frame 1 px grey (192,192,192).
            EXPECT_EQ(frame->BorderWidth(), i == selected ? 4 : 1) << at << " frame " << i;
            EXPECT_EQ(frame->BorderColor(), i == selected ? QColor(Qt::red) : QColor(192, 192, 192)) << at;
        }
        // A mouse click on a tab hands focus to cmdFocus; start-up has no click, so that row skips
        // the check.
        if (step.page >= 0) {
            EXPECT_EQ(form->focusWidget(), Find<QPushButton>("cmdFocus")) << at;
        }
    }
    // These items are checked once, after the last step, and stay enabled regardless of page.
    EXPECT_TRUE(Enabled("mnuLog"));
    EXPECT_TRUE(Enabled("mnuFileExit"));
    EXPECT_TRUE(Enabled("mnuLogOptions"));
    EXPECT_TRUE(Enabled("mnuHelpTopics"));
    EXPECT_TRUE(Enabled("mnuHelpAbout"));
}

// Each page without a mouse: Tab walks the shown tabs in order, Enter or Space chooses one and
// keeps the focus there, and the shortcuts the tooltips name choose a page from anywhere.
TEST_F(MainWindowTest, EveryPageIsReachedByKeyboard) {
    // sendEvent delivers synchronously to the given widget, so the focus and page changes are
    // visible on the next line.
    const auto press = [](QWidget* widget, int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    // Returns the first non-hidden panel in list order, or an empty string if none is shown.
    const auto shown = [this] {
        for (const char* panel : {"picRegisters", "picRam", "picFlash", "picTrends"})
            if (!Find<QWidget>(panel)->isHidden())
                return std::string(panel);
        return std::string();
    };

    // Focus events, and with them the focus ring, come only to the active window.
    QApplication::setActiveWindow(form.get());
    Find<QPushButton>("cmdFocus")->setFocus();
    std::vector<std::string> walked;
    // Four Tab presses from cmdFocus skip the hidden txtPage3 and txtPage4, so the walk ends on
    // txtPage5.
    for (int i = 0; i < 4; ++i) {
        press(form->focusWidget(), Qt::Key_Tab);
        walked.push_back(form->focusWidget()->objectName().toStdString());
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"txtPage0", "txtPage1", "txtPage2", "txtPage5"}));
    // The focus ring follows focus to the trends frame and leaves frame 2, which focus passed
    // through.
    EXPECT_TRUE(form->Tabs().Frame(PageTabs::Trends)->FocusRing());
    EXPECT_FALSE(form->Tabs().Frame(2)->FocusRing());

    // Unlike a click, Return keeps focus on the tab instead of moving it to cmdFocus.
    press(Tab(1), Qt::Key_Return);
    EXPECT_EQ(shown(), "picRam");
    EXPECT_EQ(form->focusWidget(), Tab(1));
    press(Tab(2), Qt::Key_Space);
    EXPECT_EQ(shown(), "picFlash");

    // A missing shortcut is recorded as a non-fatal failure and returns nullptr, so the loop still
    // reports which page was shown.
    const auto shortcut = [this](QKeyCombination keys) {
        for (QShortcut* candidate : form->findChildren<QShortcut*>())
            if (candidate->key() == QKeySequence(keys))
                return candidate;
        ADD_FAILURE() << "no shortcut " << QKeySequence(keys).toString().toStdString();
        return static_cast<QShortcut*>(nullptr);
    };
    // Steps run in sequence on one window. The shown tabs are 0, 1, 2, 5, so Ctrl+PageDown from
    // Trends wraps to Registers. Ctrl+PageUp from Registers wraps back to Trends, then steps to
    // Flash.
    const struct {
        QKeyCombination keys;
        const char* page;
    } steps[]{
        {Qt::ControlModifier | Qt::Key_4, "picTrends"},
        {Qt::ControlModifier | Qt::Key_PageDown, "picRegisters"},
        {Qt::ControlModifier | Qt::Key_PageUp, "picTrends"},
        {Qt::ControlModifier | Qt::Key_PageUp, "picFlash"},
        {Qt::ControlModifier | Qt::Key_1, "picRegisters"},
        {Qt::ControlModifier | Qt::Key_2, "picRam"},
    };
    for (const auto& step : steps) {
        // activated is emitted directly, so only the mapping from shortcut to page is tested, not
        // key dispatch.
        if (QShortcut* keys = shortcut(step.keys))
            emit keys->activated();
        EXPECT_EQ(shown(), step.page) << QKeySequence(step.keys).toString().toStdString();
    }
    // Each shown tab's tooltip must name its Ctrl+ shortcut.
    for (int index : PageTabs::ShownInOrder())
        EXPECT_TRUE(Tab(index)->toolTip().contains(QStringLiteral("Ctrl+"))) << index;
}

// On the RAM page the flash items share their letters and are disabled: a letter must still reach
// the RAM item.
TEST_F(MainWindowTest, AMenuLetterReachesTheItemThatCanBeChosen) {
    Click(Tab(1));
    int openRam = 0;
    int openFlash = 0;
    QObject::connect(Action("mnuFileOpenRam"), &QAction::triggered, [&] { ++openRam; });
    QObject::connect(Action("mnuFileOpenFlash"), &QAction::triggered, [&] { ++openFlash; });
    // The key event carries the text "o", which both "&Open Flash File" and "&Open RAM File" use
    // as their letter.
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_O, Qt::NoModifier, QStringLiteral("o"));
    QApplication::sendEvent(Find<QMenu>("mnuFile"), &letter);
    EXPECT_EQ(openRam, 1);
    EXPECT_EQ(openFlash, 0);
}

// Clicking a tab must not turn the polling timer on or off by itself.
TEST_F(MainWindowTest, SwitchingPagesLeavesPollingAsItWas) {
    Click(Tab(1));
    EXPECT_TRUE(form->Polling().PollingTimer().Enabled());
    form->Polling().PollingTimer().SetEnabled(false);
    Click(Tab(0));
    EXPECT_FALSE(form->Polling().PollingTimer().Enabled());
}

TEST_F(MainWindowTest, HoverTurnsOneCaptionRedAndTheSurfaceTurnsItBack) {
    // (224,224,224) is the caption colour of every tab that is not hovered.
    const QColor grey(224, 224, 224);
    Hover(Tab(1), QPoint(5, 5));
    for (int i = 0; i < PageTabs::Count; ++i)
        EXPECT_EQ(form->Tabs().CaptionColor(i), i == 1 ? QColor(Qt::red) : grey) << i;
    Hover(Tab(2), QPoint(5, 5));
    EXPECT_EQ(form->Tabs().CaptionColor(1), grey);
    EXPECT_EQ(form->Tabs().CaptionColor(2), QColor(Qt::red));

    // Over a control on the surface the highlight stays; over the bare surface it goes.
    Hover(Surface(), Find<QLabel>("lblRomId")->geometry().center());
    EXPECT_EQ(form->Tabs().CaptionColor(2), QColor(Qt::red));
    Hover(Surface(), BareSurfacePoint());
    for (int i = 0; i < PageTabs::Count; ++i)
        EXPECT_EQ(form->Tabs().CaptionColor(i), grey) << i;
}

// Each menu stops the timer when it opens and leaves it off when dismissed; only hovering the bare
// surface under the right conditions turns it back on.
TEST_F(MainWindowTest, OpeningAMenuPausesPollingUntilThePointerReturnsToTheRegisterPage) {
    for (const char* name : {"mnuFile", "mnuOptions", "mnuHelp"}) {
        // The timer is switched on before each menu, so each menu's popup must switch it off
        // again.
        form->Polling().PollingTimer().SetEnabled(true);
        QMenu* menu = Find<QMenu>(name);
        menu->popup(QPoint(0, 0));
        EXPECT_FALSE(form->Polling().PollingTimer().Enabled()) << name;
        menu->hide(); // dismissed without a command
        EXPECT_FALSE(form->Polling().PollingTimer().Enabled()) << name;
    }
    // On another page the surface does not restart polling ...
    Click(Tab(2));
    Hover(Surface(), BareSurfacePoint());
    EXPECT_FALSE(form->Polling().PollingTimer().Enabled());
    // ... nor with Scan unticked ...
    Click(Tab(0));
    form->Polling().SetScanChecked(false);
    Hover(Surface(), BareSurfacePoint());
    EXPECT_FALSE(form->Polling().PollingTimer().Enabled());
    // ... but on the register page with Scan ticked it does.
    form->Polling().SetScanChecked(true);
    // The timer is turned off by hand so that only the hover below can turn it back on.
    form->Polling().PollingTimer().SetEnabled(false);
    Hover(Surface(), BareSurfacePoint());
    EXPECT_TRUE(form->Polling().PollingTimer().Enabled());
}

TEST_F(MainWindowTest, HelpTopicsResumesPollingAndOpensTheHelpFile) {
    form->Polling().PollingTimer().SetEnabled(false);
    Action("mnuHelpTopics")->trigger();
    EXPECT_TRUE(form->Polling().PollingTimer().Enabled());
    // helpOpened records each path the fixture was asked to open; one path under folder means
    // exactly one open.
    EXPECT_EQ(helpOpened, std::vector<std::string>{folder + "/Quorvelhelp.txt"});
    EXPECT_TRUE(dialogs.Messages().empty());

    // Without a viewer the user is told where the file is, and the program goes on.
    helpViewerStarts = false;
    form->Polling().SetScanChecked(false);
    Action("mnuHelpTopics")->trigger();
    EXPECT_FALSE(form->Polling().PollingTimer().Enabled());
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_NE(dialogs.Messages()[0].text.find(folder + "/Quorvelhelp.txt"), std::string::npos);
    EXPECT_EQ(dialogs.Messages()[0].title, "Quorvel Monitor");
    EXPECT_EQ(exitCalls, 0);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(MainWindowTest, AboutResumesPollingAndShowsTheBoxModally) {
    form->Polling().PollingTimer().SetEnabled(false);
    bool shownModal = false;
    bool pollingWhileShown = false;
    // A zero-delay single shot runs inside the modal loop that trigger starts, so it sees the box
    // while it is up; AboutOKClick closes it so trigger returns.
    QTimer::singleShot(0, [&] {
        shownModal = about->isVisible() && about->isModal();
        pollingWhileShown = form->Polling().PollingTimer().Enabled();
        about->AboutOKClick();
    });
    Action("mnuHelpAbout")->trigger();
    EXPECT_TRUE(shownModal);
    EXPECT_TRUE(pollingWhileShown);
    EXPECT_FALSE(about->isVisible());
    // Showing the box makes exactly one beep through the dialogs fake.
    EXPECT_EQ(dialogs.Beeps(), 1);
}

TEST_F(MainWindowTest, LoggingOptionsResumesPollingFirst) {
    form->Polling().PollingTimer().SetEnabled(false);
    bool pollingWhileShown = false;
    QTimer::singleShot(0, [&] {
        pollingWhileShown = form->Polling().PollingTimer().Enabled();
        // Whatever modal widget the item opened is closed, so trigger can return.
        if (QWidget* dialog = QApplication::activeModalWidget())
            dialog->close();
    });
    Action("mnuLogOptions")->trigger();
    // If trigger returns without running a nested loop, this lets the single shot run before the
    // check below.
    QApplication::processEvents();
    EXPECT_TRUE(pollingWhileShown);
}

TEST_F(MainWindowTest, FastLinkItemSwitchesTheLinkShowsItAndKeepsTheChoice) {
    QAction* item = Action("mnuOptionsFastLink");
    ASSERT_TRUE(item->isCheckable());
    EXPECT_FALSE(item->isChecked());
    EXPECT_EQ(form->Status().FastLinkPanel(), nullptr);
    // A fresh settings file has no Fast Link key until the item is first used.
    const std::string fresh = ReadFile(Ini());
    EXPECT_EQ(fresh.find("Fast Link"), std::string::npos);

    struct Step {
        bool on;
        const char* fileEnd;
    };
    // Each trigger flips the check. The file then ends with the Comm Port line followed by the
    // Fast Link line, both CRLF-terminated.
    for (const Step& step : {Step{true, "Comm Port=1\r\nFast Link=True\r\n"},
                             Step{false, "Comm Port=1\r\nFast Link=False\r\n"}}) {
        form->Polling().PollingTimer().SetEnabled(false); // as opening the menu does
        item->trigger();
        EXPECT_EQ(item->isChecked(), step.on);
        EXPECT_EQ(form->Values().FastLink, step.on);
        EXPECT_TRUE(form->Polling().PollingTimer().Enabled());
        const std::string file = ReadFile(Ini());
        // Only the tail is compared, so the rest of the file may hold anything.
        EXPECT_EQ(file.substr(file.size() - std::string(step.fileEnd).size()), step.fileEnd);
        // The text panel makes room for the fast-link panel; the date and time keep theirs.
        QLabel* panel = form->Status().FastLinkPanel();
        ASSERT_EQ(panel != nullptr, step.on);
        if (panel) {
            EXPECT_EQ(panel->text(), "Fast Link");
            EXPECT_TRUE(panel->isVisible());
        }
        // The text panel and the fast-link panel share the 567 px the text panel has alone.
        EXPECT_EQ(form->Status().Panel(1)->width() + (panel ? panel->width() : 0), 567);
        EXPECT_EQ(form->Status().Panel(2)->width(), 100);
    }
}

TEST_F(MainWindowTest, ExitReleasesThePortAndEndsTheProgram) {
    // The fixture opened the port during Start().
    EXPECT_TRUE(port.PortOpen());
    Action("mnuFileExit")->trigger();
    EXPECT_EQ(exitCalls, 1);
    EXPECT_FALSE(port.PortOpen());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MainWindowTest, ExitWhileLoggingClosesTheLogWithTheProgram) {
    const std::string logPath = folder + "/run.log";
    // The dialogs fake answers the next file dialog with this path.
    dialogs.QueueFile(logPath);
    Action("mnuLog")->trigger();
    EXPECT_EQ(form->windowTitle(), "Quorvel Monitor [LOGGING]");
    EXPECT_EQ(Action("mnuLog")->text(), "&Close Data Log");
    // At ten seconds a sample falls at 10 s and 20 s, so 25 s gives two.
    runtime.Advance(25.0); // two samples at the default ten seconds

    Action("mnuFileExit")->trigger();
    EXPECT_EQ(exitCalls, 1);
    const std::string log = ReadFile(logPath);
    EXPECT_NE(log.find(RomIdText), std::string::npos) << log; // the header names the chip
    // Nothing is written after the end, however long the timer would have run.
    runtime.Advance(60.0);
    EXPECT_EQ(ReadFile(logPath), log);
}

// The second close must not call exit again or close the port a second time.
TEST_F(MainWindowTest, ClosingTheWindowEndsTheProgramOnce) {
    form->close();
    form->close();
    EXPECT_EQ(exitCalls, 1);
    EXPECT_EQ(port.CloseCount(), 1);
}

TEST_F(MainWindowTest, WindowKeepsItsSizeAndCannotBeMaximised) {
    // 12000 / 15 = 800 and 9000 / 15 = 600.
    const QSize design(800, 600); // 12000 x 9000 twips at 96 dpi
    EXPECT_EQ(form->frameGeometry().size(), design);
    // A smaller size is undone once pending events run, as is the maximise request below.
    form->resize(500, 300);
    QApplication::processEvents();
    EXPECT_EQ(form->frameGeometry().size(), design);
    form->showMaximized();
    QApplication::processEvents();
    EXPECT_FALSE(form->isMaximized());
    EXPECT_EQ(form->frameGeometry().size(), design);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(MainWindowTest, ControlsSitWhereTheDesignPutsThem) {
    // Twips at 96 dpi: 15 to the pixel.
    const std::vector<std::pair<const char*, QRect>> places{
        {"Image1", QRect(240, 3, 469, 28)},   {"lblGeneric0", QRect(168, 152, 53, 17)},
        {"shpPage0", QRect(8, 174, 97, 33)},  {"txtPage0", QRect(16, 180, 81, 21)},
        {"txtPage1", QRect(16, 236, 81, 21)}, {"txtPage2", QRect(16, 292, 81, 21)},
        {"txtPage3", QRect(16, 348, 81, 21)}, {"txtPage4", QRect(16, 404, 81, 21)},
    };
    for (const auto& [name, rect] : places)
        EXPECT_EQ(Find<QWidget>(name)->geometry(), rect) << name;
    EXPECT_EQ(Find<QWidget>("lblRomId")->pos(), QPoint(224, 152));
    EXPECT_EQ(Find<QWidget>("cmdFocus")->pos(), QPoint(24, 184));

    // Each page panel is placed at (111,165) and sized to the whole screen, so it reaches past the
    // window's edges.
    const QSize screen = form->screen()->geometry().size();
    for (const char* panel : {"picRegisters", "picRam", "picFlash"}) {
        EXPECT_EQ(Find<QWidget>(panel)->geometry(), QRect(QPoint(111, 165), screen)) << panel;
        EXPECT_EQ(Find<QWidget>(panel)->palette().color(QPalette::Window), QColor(192, 192, 192)) << panel;
    }
    // Tabs 3 and 4 and their frames start hidden, which is why the keyboard walk skips them.
    EXPECT_TRUE(Find<QWidget>("txtPage3")->isHidden());
    EXPECT_TRUE(Find<QWidget>("txtPage4")->isHidden());
    EXPECT_TRUE(Find<QWidget>("shpPage3")->isHidden());
    EXPECT_TRUE(Find<QWidget>("shpPage4")->isHidden());
    const std::vector<std::string> captions{"Registers", "Ram", "Flash", "Cell Params", "System"};
    for (int i = 0; i < PageTabs::Count; ++i) {
        EXPECT_EQ(Tab(i)->text().toStdString(), captions[static_cast<std::size_t>(i)]);
        EXPECT_TRUE(Tab(i)->isReadOnly());
        EXPECT_EQ(Tab(i)->font().pointSize(), 12);
    }
    EXPECT_EQ(Find<QLabel>("lblGeneric0")->text(), "ROM ID:");
    EXPECT_FALSE(form->windowIcon().isNull());
}

TEST_F(MainWindowTest, StatusBarHasTextDateAndTimePanels) {
    StatusBar& status = form->Status();
    // 3500 twips is 233.3 px, and 800 - 233.3 rounds to 567.
    EXPECT_EQ(status.Panel(1)->width(), 567); // window width less 3500 twips
    EXPECT_EQ(status.Panel(2)->width(), 100);
    EXPECT_EQ(status.Panel(3)->width(), 100);
    // The date and time are parsed with the system locale's short formats, the same locale the
    // panels use, so the check holds on any host locale.
    const QLocale locale = QLocale::system();
    EXPECT_TRUE(locale.toDate(status.Panel(2)->text(), QLocale::ShortFormat).isValid())
        << status.Panel(2)->text().toStdString();
    EXPECT_TRUE(locale.toTime(status.Panel(3)->text(), QLocale::ShortFormat).isValid())
        << status.Panel(3)->text().toStdString();
    status.SetPanelText("Communication Status OK");
    EXPECT_EQ(status.Panel(1)->text(), "Communication Status OK");
}

// CenterForm centres the frame geometry, title bar and borders included, not only the client area.
TEST(CenterFormTest, CentresTheOuterFrameOnTheScreen) {
    QWidget window;
    window.resize(200, 100);
    CenterForm(window);
    const QRect screen = window.screen()->geometry();
    EXPECT_EQ(window.frameGeometry().center(), screen.center());
}

} // namespace
} // namespace quorvel::test
