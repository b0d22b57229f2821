#pragma once

#include "app/AppEnvironment.h"
#include "app/MainMenus.h"
#include "app/SettingsWriteNotice.h"
#include "link/ChipOwner.h"
#include "link/Communication.h"
#include "link/PollingControl.h"
#include "link/ProgramValues.h"
#include "link/SerialLink.h"

#include <QMainWindow>
#include <memory>
#include <string>

class QLabel;
class QPushButton;

namespace quorvel {

class DataLog;
class FlashEditor;
class FormSurface;
class AboutBox;
class LinkStatus;
class LinkWatch;
class ImageFileCommands;
class PageTabs;
class PortSwitch;
class RamEditor;
class RomIdLabel;
class RegisterMonitor;
class StatusBar;
class TrendRecorder;
class TrendStore;
class TrendsPage;

inline constexpr const char* ApplicationTitle = "Quorvel Monitor";

// MainWindow, the main window: banner, readings, page tabs, one page at a time, status bar and menus.
// It owns the link to the board and composes the register page, the editors, the image files and
// the data log; closing it ends the program.
class MainWindow final : public QMainWindow {
public:
    MainWindow(AppEnvironment& env, AboutBox& about);
    ~MainWindow() override;

    // Loads the window (the whole start-up, see Load) the first time, then shows it.
    void Show();
    // Settings, port, pages, layout, waking the board, ROM ID, and last the polling.
    void Load();

    void TxtPageClick(int index);
    void TxtPageMouseMove(int index);
    // The pointer is over the window's own surface.
    void SurfaceMouseMove();
    void UnhighlightPageTabs();

    ProgramValues& Values() { return m_values; }
    SerialLink& Comm() { return m_comm; }
    Communication& Link() { return m_link; }
    ChipOwner& ChipAccess() { return m_chipOwner; }
    PollingControl& Polling();
    RegisterMonitor& Monitor() { return *m_monitor; }
    PageTabs& Tabs() { return *m_tabs; }
    StatusBar& Status() { return *m_status; }
    TrendsPage& Trends() { return *m_trends; }
    const TrendStore& LiveTrends() const { return *m_trendStore; }
    const MainMenus& Menus() const { return m_menus; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Communication is built before the register page that owns "Scan"; it asks through this.
    class ScanForward final : public ScanState {
    public:
        bool ScanChecked() const override { return target && target->ScanChecked(); }
        const ScanState* target = nullptr;
    };

    void CreateControls();
    // Ctrl+1 ... Ctrl+4 choose a page, Ctrl+PgUp and Ctrl+PgDn the one above or below.
    void CreatePageShortcuts();
    void ComposePages();
    void ConnectMenus();
    void KeepFixedSize();
    void MnuHelpTopicsClick();
    void MnuHelpAboutClick();
    void MnuLogOptionsClick();
    void MnuChoosePortClick();
    void ComposeLinkWatch();
    // The board answers again after the device came back; `romId` as read now, valid.
    void OnReconnected(const RomIdReading& romId);
    void MnuFileOpenTrendsClick();
    void MnuOptionsFastLinkClick(bool checked);
    // Every write to the settings file reports here; a failure is told to the user once.
    void SettingsWritten(const Result& result);
    void EndProgram();

    AppEnvironment& m_env;
    AboutBox& m_about;
    ProgramValues m_values;
    SettingsWriteNotice m_settingsNotice;
    SerialLink m_comm;
    ScanForward m_scan;
    Communication m_link;
    ChipOwner m_chipOwner;

    FormSurface* m_surface = nullptr;
    StatusBar* m_status = nullptr;
    MainMenus m_menus;
    PageTabs* m_tabs = nullptr;
    QPushButton* m_cmdFocus = nullptr;
    int m_currentPage = 0; // the page tab last chosen
    QWidget* m_picRegisters = nullptr;
    QWidget* m_picRam = nullptr;
    QWidget* m_picFlash = nullptr;
    QWidget* m_picTrends = nullptr;
    TrendsPage* m_trends = nullptr;

    std::unique_ptr<RomIdLabel> m_romId;      // lblRomId
    std::unique_ptr<TrendStore> m_trendStore; // the live readings over time, kept while hidden too
    std::unique_ptr<TrendRecorder> m_trendRecorder;
    std::unique_ptr<RegisterMonitor> m_monitor;
    std::unique_ptr<FlashEditor> m_flash;
    std::unique_ptr<RamEditor> m_ram;
    std::unique_ptr<ImageFileCommands> m_images;
    std::unique_ptr<DataLog> m_dataLog;
    std::unique_ptr<LinkWatch> m_linkWatch;
    std::unique_ptr<LinkStatus> m_linkStatus;
    std::unique_ptr<PortSwitch> m_portSwitch;

    bool m_loaded = false;
    bool m_ending = false;
};

} // namespace quorvel
