#pragma once

class QAction;
class QMenu;
class QMenuBar;

namespace quorvel {

// The menu bar of the main window with its captions and the states the window starts with.
struct MainMenus {
    QMenu* mnuFile = nullptr;
    QAction* mnuFileOpenFlash = nullptr;
    QAction* mnuFileSaveFlashAs = nullptr;
    QAction* mnuFileOpenRam = nullptr;
    QAction* mnuFileSaveRamAs = nullptr;
    QAction* mnuFileOpenTrends = nullptr; // a data log or its CSV into the Trends page
    QAction* mnuLog = nullptr;
    QAction* mnuFileExit = nullptr;
    QMenu* mnuOptions = nullptr;
    QAction* mnuOptionsUseComm1 = nullptr;
    QAction* mnuOptionsUseComm2 = nullptr;
    QAction* mnuOptionsChoosePort = nullptr;
    QAction* mnuLogOptions = nullptr;
    QAction* mnuOptionsFastLink = nullptr; // checkable; ticked while the fast link is on
    QMenu* mnuHelp = nullptr;
    QAction* mnuHelpTopics = nullptr;
    QAction* mnuHelpAbout = nullptr;
};

MainMenus CreateMainMenus(QMenuBar& bar);

} // namespace quorvel
