#include "app/MainMenus.h"

#include <QMenuBar>

namespace quorvel {

namespace {

QMenu* AddMenu(QMenuBar& bar, const char* caption, const char* name) {
    QMenu* menu = bar.addMenu(QString::fromLatin1(caption));
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    return menu;
}

QAction* AddItem(QMenu& menu, const char* caption, const char* name, bool enabled) {
    QAction* item = menu.addAction(QString::fromLatin1(caption));
    item->setObjectName(QString::fromLatin1(name));
    item->setEnabled(enabled);
    return item;
}

} // namespace

MainMenus CreateMainMenus(QMenuBar& bar) {
    MainMenus m;
    m.mnuFile = AddMenu(bar, "&File", "mnuFile");
    m.mnuFileOpenFlash = AddItem(*m.mnuFile, "&Open Flash File", "mnuFileOpenFlash", false);
    m.mnuFileSaveFlashAs = AddItem(*m.mnuFile, "&Save Flash File", "mnuFileSaveFlashAs", false);
    m.mnuFile->addSeparator();
    m.mnuFileOpenRam = AddItem(*m.mnuFile, "&Open RAM File", "mnuFileOpenRam", false);
    m.mnuFileSaveRamAs = AddItem(*m.mnuFile, "&Save RAM File", "mnuFileSaveRamAs", false);
    m.mnuFile->addSeparator();
    m.mnuFileOpenTrends = AddItem(*m.mnuFile, "Open &Trend File", "mnuFileOpenTrends", false);
    m.mnuFile->addSeparator();
    m.mnuLog = AddItem(*m.mnuFile, "Start Data &Log", "mnuLog", true);
    m.mnuFile->addSeparator();
    m.mnuFileExit = AddItem(*m.mnuFile, "E&xit", "mnuFileExit", true);

    m.mnuOptions = AddMenu(bar, "&Options", "mnuOptions");
    m.mnuOptionsUseComm1 = AddItem(*m.mnuOptions, "Use Comm &1", "mnuOptionsUseComm1", true);
    m.mnuOptionsUseComm2 = AddItem(*m.mnuOptions, "Use Comm &2", "mnuOptionsUseComm2", true);
    m.mnuOptionsChoosePort = AddItem(*m.mnuOptions, "Choose &Port...", "mnuOptionsChoosePort", true);
    m.mnuOptions->addSeparator();
    m.mnuLogOptions = AddItem(*m.mnuOptions, "&Logging Options", "mnuLogOptions", true);
    m.mnuOptions->addSeparator();
    m.mnuOptionsFastLink = AddItem(*m.mnuOptions, "&Fast Link", "mnuOptionsFastLink", true);
    m.mnuOptionsFastLink->setCheckable(true);

    m.mnuHelp = AddMenu(bar, "&Help", "mnuHelp");
    m.mnuHelpTopics = AddItem(*m.mnuHelp, "&Topics", "mnuHelpTopics", true);
    m.mnuHelpAbout = AddItem(*m.mnuHelp, "&About", "mnuHelpAbout", true);
    return m;
}

} // namespace quorvel
