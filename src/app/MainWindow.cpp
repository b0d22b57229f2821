/*
 * Builds the main window and joins the program's pieces: the constructor makes the controls and
 * page panels, composes the register monitor, trends, editors, file commands, data log, link
 * watch, link status and port switch on them, and wires the menus. Load runs once, from the first
 * Show; it reads the settings, opens the start-up port, wakes the board and turns on scanning. The
 * pieces share m_values, m_link, m_chipOwner and m_scan; the link status is fed by the monitor's
 * tick texts, the link watch's changes and the chip owner's polling state. Every page choice goes
 * through TxtPageClick, which swaps the panels and enables the File items of the page shown. The
 * window's events keep its outer size fixed, and closing ends the program through EndProgram.
 */
#include "app/MainWindow.h"

#include "app/AboutBox.h"
#include "app/ChoosePortDialog.h"
#include "app/FormSurface.h"
#include "app/LinkStatus.h"
#include "app/PageTabs.h"
#include "app/PortSwitch.h"
#include "app/RomIdLabel.h"
#include "app/Settings.h"
#include "app/StatusBar.h"
#include "app/SvgImage.h"
#include "app/WindowGeometry.h"
#include "editors/FlashEditor.h"
#include "editors/RamEditor.h"
#include "images/ImageFileCommands.h"
#include "link/LinkWatch.h"
#include "logging/DataLog.h"
#include "logging/LogOptionsDialog.h"
#include "monitor/RegisterMonitor.h"
#include "trends/TrendFileCommand.h"
#include "trends/TrendRecorder.h"
#include "trends/TrendsPage.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <algorithm>

namespace quorvel {

namespace {

// The window's outer size in twips; FixOuterSize gets it, and the page panels are this size until
// Load widens them to the screen.
constexpr int FormWidthTwips = 12000;
constexpr int FormHeightTwips = 9000;
// Top-left corner of every page panel on the surface.
constexpr int PageLeftTwips = 1670;
constexpr int PageTopTwips = 2475;
const QColor PageGrey(192, 192, 192);
const QColor RomIdGrey(128, 128, 128);

// Registers, RAM and Flash use the indices 0 to 2 that m_tabs is given; Trends takes its index
// from PageTabs::Trends.
enum Page { PageRegisters = 0, PageRam = 1, PageFlash = 2, PageTrends = PageTabs::Trends };
constexpr int TrendsPageInsetTwips = 60;

QWidget* CreatePagePanel(QWidget* surface, const char* name) {
    auto* panel = new QWidget(surface);
    panel->setObjectName(QString::fromLatin1(name));
    // Without autofill the Window colour of the palette is not painted, and the panel would not be
    // grey.
    panel->setAutoFillBackground(true);
    QPalette grey = panel->palette();
    grey.setColor(QPalette::Window, PageGrey);
    panel->setPalette(grey);
    return panel;
}

QLabel* CreateLabel(QWidget* surface, const char* name, const QString& text, const QRect& geometry) {
    auto* label = new QLabel(text, surface);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    return label;
}

} // namespace

// The flags give a title bar, a system menu and minimise and close buttons but no maximise button;
// changeEvent undoes a maximise that happens anyway.
MainWindow::MainWindow(AppEnvironment& env, AboutBox& about)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint),
      m_env(env), m_about(about), m_settingsNotice(env.dialogs, ApplicationTitle),
      m_comm(env.port, env.runtime, env.dialogs, ApplicationTitle),
      m_link(m_comm, env.runtime, m_values, m_scan), m_chipOwner(env.runtime, env.dialogs, m_values, m_scan) {
    setObjectName(QStringLiteral("Form2"));
    setWindowIcon(QIcon(QStringLiteral(":/art/icon.svg")));
    // CreateControls must come first: ComposePages builds on the surface and page panels it makes,
    // and ConnectMenus connects to its menus.
    CreateControls();
    ComposePages();
    ConnectMenus();
    KeepFixedSize();
}

MainWindow::~MainWindow() {
    // The monitor goes last, but m_link and m_chipOwner were given m_scan; clearing its target
    // first keeps them from reaching a monitor that is being torn down.
    m_scan.target = nullptr;
    // This callback calls m_linkStatus, which is reset below, so it is removed first.
    m_chipOwner.SetOnPollingStateChanged(nullptr);
    // The pieces go before the widgets they were built on.
    m_portSwitch.reset();
    m_linkStatus.reset();
    // The link watch goes only after m_portSwitch, which was given its pointer, and m_linkStatus,
    // which holds a reference to it.
    m_linkWatch.reset();
    m_dataLog.reset();
    m_trendRecorder.reset();
    m_images.reset();
    m_ram.reset();
    m_flash.reset();
    // The monitor outlives the editors, which were given it as their polling, the data log, which
    // was given its State, and the trend recorder, which observes its readings.
    m_monitor.reset();
}

// Valid only between ComposePages and the destructor, while m_monitor is set.
PollingControl& MainWindow::Polling() {
    return *m_monitor;
}

void MainWindow::CreateControls() {
    const Twips& twips = m_env.twips;
    m_surface = new FormSurface(twips, this);
    setCentralWidget(m_surface);
    // Pointer movement over the surface is the path by which polling restarts after a menu; see
    // SurfaceMouseMove.
    m_surface->SetOnMouseMove([this] { SurfaceMouseMove(); });
    m_status = new StatusBar(this);
    setStatusBar(m_status);
    m_menus = CreateMainMenus(*menuBar());

    // Created first, so it lies under everything placed later; the "Registers" tab covers it.
    m_cmdFocus = new QPushButton(m_surface);
    m_cmdFocus->setObjectName(QStringLiteral("cmdFocus"));
    m_cmdFocus->setGeometry(twips.Rect(360, 2760, 255, 195));
    m_cmdFocus->setFocusPolicy(Qt::StrongFocus);

    auto* banner = new SvgImage(QStringLiteral(":/art/banner.svg"), m_surface);
    banner->setObjectName(QStringLiteral("Image1"));
    banner->setGeometry(twips.Rect(3600, 45, 7035, 420));

    CreateLabel(m_surface, "lblGeneric0", QStringLiteral("ROM ID:"), twips.Rect(2520, 2280, 795, 255));
    QLabel* lblRomId = CreateLabel(m_surface, "lblRomId", QString(), twips.Rect(3360, 2280, 2385, 255));
    QPalette grey = lblRomId->palette();
    grey.setColor(QPalette::WindowText, RomIdGrey);
    lblRomId->setPalette(grey);
    // The label is drawn grey and filled by RomIdLabel, whose ValidText the data log and
    // OnReconnected read.
    m_romId = std::make_unique<RomIdLabel>(lblRomId, m_link, m_chipOwner);

    m_tabs = new PageTabs(m_surface, twips);
    // The window starts on the Registers page, matching the one panel left shown below.
    m_tabs->MarkSelected(PageRegisters);
    m_tabs->SetOnClick([this](int index) { TxtPageClick(index); });
    m_tabs->SetOnMouseMove([this](int index) { TxtPageMouseMove(index); });
    m_tabs->SetOnKeyChoice([this](int index) {
        TxtPageClick(index);
        m_tabs->Tab(index)->setFocus(); // the keyboard goes on from where it chose
    });
    CreatePageShortcuts();

    m_picRegisters = CreatePagePanel(m_surface, "picRegisters");
    m_picRam = CreatePagePanel(m_surface, "picRam");
    m_picFlash = CreatePagePanel(m_surface, "picFlash");
    m_picTrends = CreatePagePanel(m_surface, "picTrends");
    // Every panel takes the same place, so only visibility decides which page is seen.
    for (QWidget* panel : {m_picRegisters, m_picRam, m_picFlash, m_picTrends})
        panel->setGeometry(twips.Rect(PageLeftTwips, PageTopTwips, FormWidthTwips, FormHeightTwips));
    m_picRam->hide();
    m_picFlash->hide();
    m_picTrends->hide();
}

void MainWindow::ComposePages() {
    Runtime& runtime = m_env.runtime;
    Dialogs& dialogs = m_env.dialogs;
    // m_linkStatus is made only later, in ComposeLinkWatch, so neither of these two callbacks may
    // run before that.
    m_monitor = std::make_unique<RegisterMonitor>(
        MonitorServices{.runtime = runtime,
                        .link = m_link,
                        .chipOwner = m_chipOwner,
                        .dialogs = dialogs,
                        .values = m_values,
                        .applicationTitle = ApplicationTitle,
                        .setStatusText = [this](const std::string& text) { m_linkStatus->OnTickText(text); },
                        .boardSilenceChanged = [this](bool silent) { m_linkStatus->OnBoardSilence(silent); }},
        m_surface, m_picRegisters, m_env.twips);
    // From here m_link and m_chipOwner, through m_scan, reach this monitor.
    m_scan.target = m_monitor.get();

    m_trendStore = std::make_unique<TrendStore>();
    m_trendRecorder =
        std::make_unique<TrendRecorder>(*m_trendStore, [] { return QDateTime::currentMSecsSinceEpoch(); });
    // The recorder stamps each set of readings with wall-clock milliseconds into the store the
    // Trends page draws from.
    m_monitor->AddReadingsObserver(*m_trendRecorder);
    // The page is a child widget of m_picTrends and goes with it, so the destructor does not reset
    // it.
    m_trends = new TrendsPage({runtime, [] { return QDateTime::currentMSecsSinceEpoch(); }}, *m_trendStore,
                              m_picTrends);
    // The page keeps to the part of its panel the window shows, like the register grid.
    m_trends->setGeometry(m_env.twips.Rect(TrendsPageInsetTwips, TrendsPageInsetTwips,
                                           FormWidthTwips - PageLeftTwips - 2 * TrendsPageInsetTwips - 240,
                                           FormHeightTwips - PageTopTwips - 2 * TrendsPageInsetTwips - 1320));

    // Both editors get the same services, with the monitor as the polling they work against.
    const EditorServices editorServices{.runtime = runtime,
                                        .link = m_link,
                                        .dialogs = dialogs,
                                        .chipOwner = m_chipOwner,
                                        .polling = *m_monitor,
                                        .applicationTitle = ApplicationTitle};
    m_flash = std::make_unique<FlashEditor>(editorServices, m_picFlash, m_env.twips);
    m_ram = std::make_unique<RamEditor>(editorServices, m_picRam, m_env.twips);
    // Qt keeps override cursors on a stack, so each busy call with true needs a later call with
    // false, or the wait cursor stays.
    m_images = std::make_unique<ImageFileCommands>(dialogs, m_chipOwner, *m_flash, *m_ram, ApplicationTitle,
                                                   [](bool busy) {
                                                       if (busy)
                                                           QApplication::setOverrideCursor(Qt::WaitCursor);
                                                       else
                                                           QApplication::restoreOverrideCursor();
                                                   });
    // The data log sets the window caption and the text of the log menu item itself, and reads the
    // ROM ID, voltage and link state when it needs them.
    m_dataLog = std::make_unique<DataLog>(LogServices{
        .runtime = runtime,
        .dialogs = dialogs,
        .values = m_values,
        .state = m_monitor->State(),
        .chipOwner = m_chipOwner,
        .applicationTitle = ApplicationTitle,
        .romIdText = [this] { return m_romId->ValidText(); },
        .setWindowCaption =
            [this](const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); },
        .setLogMenuCaption =
            [this](const std::string& caption) { m_menus.mnuLog->setText(QString::fromStdString(caption)); },
        .correctedVoltage = [this] { return m_monitor->Readings().CorrectedVoltage; },
        .linkState = [this] { return m_monitor->CurrentLinkState(); },
        .now = m_env.now});
    // Must come before the port switch, which is given m_linkWatch.get(); earlier the pointer
    // would still be null.
    ComposeLinkWatch();
    m_portSwitch = std::make_unique<PortSwitch>(PortSwitch::Services{
        .runtime = runtime,
        .comm = m_comm,
        .link = m_link,
        .values = m_values,
        .chipOwner = m_chipOwner,
        .enablePortItems =
            [this](bool useComm1, bool useComm2) {
                // The port switch decides which of the two fixed port items may be chosen.
                m_menus.mnuOptionsUseComm1->setEnabled(useComm1);
                m_menus.mnuOptionsUseComm2->setEnabled(useComm2);
            },
        .showRomId = [this](const RomIdReading& romId) { m_romId->Show(romId); },
        .settingsWritten = [this](const Result& result) { SettingsWritten(result); },
        .portChoiceNotSaved =
            [this](int portNumber, const std::string& device, const Result& result) {
                // Tells the user that the port choice was not written to the settings file, with
                // the file name and the reason from the result.
                m_env.dialogs.MessageBox(
                    PortChoiceNotSavedText(portNumber, device, m_values.IniFileName, result.description),
                    ApplicationTitle, MessageButtons::Ok, MessageIcon::Exclamation);
            },
        .linkWatch = m_linkWatch.get(),
        .readingsLeftBehind = [this] { m_monitor->MarkReadingsNotRead(); }});
}

void MainWindow::ComposeLinkWatch() {
    m_linkWatch = std::make_unique<LinkWatch>(
        LinkWatch::Services{.runtime = m_env.runtime,
                            .comm = m_comm,
                            .link = m_link,
                            .chipOwner = m_chipOwner,
                            .values = m_values},
        LinkWatch::Events{.stateChanged =
                              [this] {
                                  // A port that has gone leaves the last readings stale, so they
                                  // are marked unread before the status is redrawn.
                                  if (m_linkWatch->CurrentState() == LinkWatch::State::Gone)
                                      m_monitor->MarkReadingsNotRead();
                                  m_linkStatus->Refresh();
                              },
                          .reconnected = [this](const RomIdReading& romId) { OnReconnected(romId); }});
    // Made right after the watch, whose stateChanged callback above reaches it, and given the
    // watch by reference.
    m_linkStatus = std::make_unique<LinkStatus>(
        LinkStatus::Sources{.chipOwner = m_chipOwner,
                            .linkWatch = *m_linkWatch,
                            .port = m_env.port,
                            .show = [this](const std::string& text) { m_status->SetPanelText(text); }});
    // Any start or stop of polling redraws panel 1; the destructor removes this callback before
    // m_linkStatus goes.
    m_chipOwner.SetOnPollingStateChanged([this] { m_linkStatus->Refresh(); });
}

void MainWindow::OnReconnected(const RomIdReading& romId) {
    // The watch reports only a valid ROM ID; one that was shown as unread says nothing about which
    // chip was there before.
    const std::string before = m_romId->ValidText();
    // The earlier text is read before Show, because Show replaces it.
    m_romId->Show(romId);
    // An empty earlier text gives no message, and neither does the same ROM ID again; only a valid
    // earlier ID that differs from the new one warns the user.
    if (!before.empty() && romId.Text() != before)
        m_env.dialogs.MessageBox(DifferentChipText(before, romId.Text()), ApplicationTitle);
}

void MainWindow::ConnectMenus() {
    // No chip access may run while a menu is down; the commands turn polling back on themselves.
    for (QMenu* menu : {m_menus.mnuFile, m_menus.mnuOptions, m_menus.mnuHelp})
        connect(menu, &QMenu::aboutToShow, this, [this] { m_chipOwner.PausePolling(); });

    connect(m_menus.mnuFileOpenFlash, &QAction::triggered, this, [this] { m_images->OpenFlashFile(); });
    connect(m_menus.mnuFileSaveFlashAs, &QAction::triggered, this, [this] { m_images->SaveFlashFile(); });
    connect(m_menus.mnuFileOpenRam, &QAction::triggered, this, [this] { m_images->OpenRamFile(); });
    connect(m_menus.mnuFileSaveRamAs, &QAction::triggered, this, [this] { m_images->SaveRamFile(); });
    connect(m_menus.mnuFileOpenTrends, &QAction::triggered, this, &MainWindow::MnuFileOpenTrendsClick);
    connect(m_menus.mnuLog, &QAction::triggered, this, [this] { m_dataLog->MnuLogClick(); });
    // Exit closes the window, so it ends the program the same way the title bar's close button
    // does: closeEvent, then EndProgram.
    connect(m_menus.mnuFileExit, &QAction::triggered, this, &QWidget::close);
    connect(m_menus.mnuOptionsUseComm1, &QAction::triggered, this, [this] { m_portSwitch->UseCommPort(1); });
    connect(m_menus.mnuOptionsUseComm2, &QAction::triggered, this, [this] { m_portSwitch->UseCommPort(2); });
    connect(m_menus.mnuOptionsChoosePort, &QAction::triggered, this, &MainWindow::MnuChoosePortClick);
    connect(m_menus.mnuLogOptions, &QAction::triggered, this, &MainWindow::MnuLogOptionsClick);
    connect(m_menus.mnuOptionsFastLink, &QAction::triggered, this, &MainWindow::MnuOptionsFastLinkClick);
    connect(m_menus.mnuHelpTopics, &QAction::triggered, this, &MainWindow::MnuHelpTopicsClick);
    connect(m_menus.mnuHelpAbout, &QAction::triggered, this, &MainWindow::MnuHelpAboutClick);
}

void MainWindow::Show() {
    // Load runs only on the first Show; the window appears after it, with the settings and layout
    // applied.
    if (!m_loaded)
        Load();
    show();
}

void MainWindow::Load() {
    // Set first, so a second Show never loads again.
    m_loaded = true;
    const Twips& twips = m_env.twips;

    m_values.CommOk = true;
    // A settings file given by the environment is used as it is; otherwise the name is built from
    // the program folder and the executable's base name.
    m_values.IniFileName = m_env.settingsFile.empty()
                               ? SettingsFileName(m_env.programFolder, m_env.executableBaseName)
                               : m_env.settingsFile;
    // LoadSettings fills m_values, and its result is reported against the file name just set.
    SettingsWritten(LoadSettings(m_values));
    // The port opens only after the settings have been read into m_values.
    m_portSwitch->OpenStartupPort();

    m_monitor->InitRegisterGrid();
    m_flash->InitFlashGrid();
    m_ram->InitRamGrid();

    m_picRegisters->show();
    m_monitor->ShowBlockers();
    setWindowTitle(QString::fromLatin1(ApplicationTitle));

    m_cmdFocus->move(twips.Point(360, 2760));
    // Lowered again so the tabs placed later stay over it.
    m_cmdFocus->lower();
    m_tabs->Frame(PageRegisters)->SetBorder(4, m_tabs->Frame(PageRegisters)->BorderColor());
    m_monitor->ApplyStartupLayout();
    KeepFixedSize();
    // Centred after the size is fixed, so the centring uses the final outer size.
    CenterForm(*this);

    m_status->AddDateTimePanels(FormWidthTwips, twips);
    // The menu tick and the status bar both start from the saved Fast Link setting.
    m_menus.mnuOptionsFastLink->setChecked(m_values.FastLink);
    m_status->ShowFastLink(m_values.FastLink);

    // Page panels as large as the screen: whatever the window shows of them is grey page.
    const QScreen* screen = m_surface->screen();
    // Without a screen the panels fall back to the window's own size.
    const QSize screenSize = screen ? screen->geometry().size() : twips.Size(FormWidthTwips, FormHeightTwips);
    for (QWidget* panel : {m_picRegisters, m_picFlash, m_picRam, m_picTrends})
        panel->setGeometry(QRect(twips.Point(PageLeftTwips, PageTopTwips), screenSize));
    m_picRegisters->show();
    m_picFlash->hide();
    m_picRam->hide();
    m_picTrends->hide();

    // Wake the board: the first frames since the port opened; anything it said before was dropped.
    m_chipOwner.RunCommand(
        [this] {
            m_link.SendCommandR();
            m_link.SendCommandR();
            m_romId->Show(m_link.ReadIDRom());
        },
        ChipOwner::Polling::Untouched);

    // Scanning is turned on only after the board has been woken.
    m_monitor->SetScanChecked(true);
    m_about.hide();
    // Last, so that polling stops during start-up are not told in panel 1.
    m_linkStatus->Start();
}

void MainWindow::CreatePageShortcuts() {
    // Ctrl+1 to Ctrl+4 choose the pages in the order the tabs show them, not by page index.
    const std::array<int, 4>& order = PageTabs::ShownInOrder();
    for (std::size_t i = 0; i < order.size(); ++i) {
        auto* shortcut = new QShortcut(
            QKeySequence(QKeyCombination(Qt::ControlModifier, static_cast<Qt::Key>(Qt::Key_1 + i))), this);
        connect(shortcut, &QShortcut::activated, this, [this, page = order[i]] { TxtPageClick(page); });
    }
    // Ctrl+PageDown and Ctrl+PageUp step through the pages in shown order and wrap around at
    // either end.
    for (const auto& [key, step] : {std::pair{Qt::Key_PageDown, 1}, std::pair{Qt::Key_PageUp, -1}}) {
        auto* shortcut = new QShortcut(QKeySequence(QKeyCombination(Qt::ControlModifier, key)), this);
        connect(shortcut, &QShortcut::activated, this, [this, delta = step] {
            const std::array<int, 4>& pages = PageTabs::ShownInOrder();
            const auto at = std::find(pages.begin(), pages.end(), m_currentPage) - pages.begin();
            const auto count = static_cast<std::ptrdiff_t>(pages.size());
            // Adding count keeps the index non-negative: at the last of 4 pages stepping on gives
            // (3 + 1 + 4) % 4 = 0, and at the first stepping back gives (0 − 1 + 4) % 4 = 3.
            TxtPageClick(pages[static_cast<std::size_t>((at + delta + count) % count)]);
        });
    }
}

void MainWindow::TxtPageClick(int index) {
    // Kept for the Ctrl+PageUp/PageDown shortcuts, which step from here.
    m_currentPage = index;
    m_tabs->MarkSelected(index);
    struct PageState {
        int index;
        bool registers, ram, flash, trends, flashFiles, ramFiles, trendFiles, scanControls;
    };
    // One row per page: which panel is shown, which File items are enabled and whether the scan
    // controls show; only Registers shows the scan controls and Trends enables only the trend file
    // item. An index in no row changes only the tab mark and the focus.
    static constexpr std::array<PageState, 4> Pages{{
        {PageRegisters, true, false, false, false, false, false, false, true},
        {PageRam, false, true, false, false, false, true, false, false},
        {PageFlash, false, false, true, false, true, false, false, false},
        {PageTrends, false, false, false, true, false, false, true, false},
    }};
    for (const PageState& page : Pages) {
        if (page.index != index)
            continue;
        // The page that goes is hidden before the next is shown, so the two never draw at once.
        for (auto [panel, shown] : {std::pair{m_picRegisters, page.registers}, std::pair{m_picRam, page.ram},
                                    std::pair{m_picFlash, page.flash}, std::pair{m_picTrends, page.trends}}) {
            if (!shown)
                panel->hide();
        }
        m_picRegisters->setVisible(page.registers);
        m_picRam->setVisible(page.ram);
        m_picFlash->setVisible(page.flash);
        m_picTrends->setVisible(page.trends);
        m_menus.mnuFileOpenFlash->setEnabled(page.flashFiles);
        m_menus.mnuFileSaveFlashAs->setEnabled(page.flashFiles);
        m_menus.mnuFileOpenRam->setEnabled(page.ramFiles);
        m_menus.mnuFileSaveRamAs->setEnabled(page.ramFiles);
        m_menus.mnuFileOpenTrends->setEnabled(page.trendFiles);
        m_monitor->SetScanControlsVisible(page.scanControls);
    }
    // Focus moves to m_cmdFocus after every choice; the key-choice callback then gives it back to
    // the tab.
    m_cmdFocus->setFocus();
}

void MainWindow::TxtPageMouseMove(int index) {
    // Every caption goes grey first, so only the tab under the pointer is red.
    UnhighlightPageTabs();
    m_tabs->SetCaptionColor(index, Qt::red);
}

void MainWindow::SurfaceMouseMove() {
    UnhighlightPageTabs();
    // The way back to polling after a menu was dismissed without a command. The Trends page
    // shows the polling live, so it brings polling back as the register page does.
    if (!m_picRegisters->isHidden() || !m_picTrends->isHidden())
        m_chipOwner.RestartPollingIfScanning();
}

void MainWindow::UnhighlightPageTabs() {
    // All tabs are reset, including any that ShownInOrder leaves out.
    for (int i = 0; i < PageTabs::AllTabs; ++i)
        m_tabs->SetCaptionColor(i, PageTabs::CaptionGrey);
}

void MainWindow::MnuHelpTopicsClick() {
    // Each menu command restarts polling itself, because opening its menu paused it.
    m_chipOwner.RestartPollingIfScanning();
    const std::string path = FindHelpFile(m_env.programFolder);
    // A viewer that cannot be started is the desktop's shortcoming, not a reason to stop.
    if (!m_env.openHelpFile || !m_env.openHelpFile(path))
        m_env.dialogs.MessageBox(HelpViewerMissingText(path), ApplicationTitle);
}

void MainWindow::MnuHelpAboutClick() {
    m_chipOwner.RestartPollingIfScanning();
    m_about.ShowModal(this);
}

void MainWindow::MnuLogOptionsClick() {
    m_chipOwner.RestartPollingIfScanning();
    // A cancelled dialog saves nothing; a choice is written and the result reported.
    if (const auto choice = ShowLogOptions(m_values, this))
        SettingsWritten(SettingsStore(m_values).SaveLogOptions(*choice));
}

void MainWindow::SettingsWritten(const Result& result) {
    // Every settings write ends here, so a failed write reaches the user through the settings
    // notice.
    m_settingsNotice.Report(result, m_values.IniFileName);
}

void MainWindow::MnuChoosePortClick() {
    // Polling stays paused from the menu while the user chooses; as with the port items, the switch
    // turns it back on only once the new port is open.
    const auto choice = ShowChoosePort(
        m_env.listSerialDevices, [this](int portNumber) { return m_env.port.Device(portNumber); },
        m_values.CommPortNumber, this);
    // Cancelled: no switch follows to restart polling, so it is restarted here.
    if (!choice) {
        m_chipOwner.RestartPollingIfScanning();
        return;
    }
    // The port number is narrowed to 16 bits for the port switch.
    m_portSwitch->ChoosePort(static_cast<std::int16_t>(choice->portNumber), choice->device);
}

void MainWindow::MnuOptionsFastLinkClick(bool checked) {
    m_chipOwner.RestartPollingIfScanning();
    // Taken from the next exchange on; one already waiting ends the way it started. A file that
    // cannot be written only costs the choice at the next start, and the user hears of it.
    SettingsWritten(SettingsStore(m_values).SaveFastLink(checked));
    // The menu tick and the status bar keep the new choice even when the write fails.
    m_status->ShowFastLink(checked);
}

void MainWindow::MnuFileOpenTrendsClick() {
    m_chipOwner.RestartPollingIfScanning();
    // The trend file is read with the sense resistor and design capacity from the settings and the
    // default locale.
    OpenTrendFile(
        m_env.dialogs, *m_trends,
        {.senseResistor = m_values.SenseResistor, .designCapacity = m_values.DesignCapacity, .locale = {}});
}

void MainWindow::KeepFixedSize() {
    // A minimised window is left alone; it gets its size back when it is restored.
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        return;
    // Maximised windows are skipped above too; changeEvent undoes the maximise, after which the
    // size is fixed again.
    FixOuterSize(*this, m_env.twips.Size(FormWidthTwips, FormHeightTwips));
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The window manager's frame is known only now; the outer size must include it.
    KeepFixedSize();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Any resize, by the user or the window manager, is pushed back to the fixed size.
    KeepFixedSize();
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // A window manager frames the window after it is shown and then moves it; from then on the
    // frame is known and the outer size can be made right.
    KeepFixedSize();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // The window has no maximise button; a window manager that maximises it anyway is undone.
    if (windowState() & Qt::WindowMaximized)
        setWindowState(windowState() & ~Qt::WindowMaximized);
    else
        KeepFixedSize();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    // Closing is always accepted; what the program needs before it exits is done in EndProgram.
    EndProgram();
}

void MainWindow::EndProgram() {
    // A second call returns at once, so the log ends and the port closes only once.
    if (m_ending)
        return;
    m_ending = true;
    // Everything that must outlive the process is written now; the rest goes with it.
    m_dataLog->EndOfProgram();
    if (m_comm.Port().PortOpen())
        m_comm.Port().SetPortOpen(false);
    m_about.hide();
    // Exiting is left to the environment; without an exit callback the program only closes the
    // port and hides the About box.
    if (m_env.exitProgram)
        m_env.exitProgram();
}

} // namespace quorvel
