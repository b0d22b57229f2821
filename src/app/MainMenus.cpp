#include "app/MainMenus.h"

#include <QKeyEvent>
#include <QMenuBar>

namespace quorvel {

namespace {

// The mnemonic letter of a caption ("&Open RAM File" gives O), or none.
QChar Mnemonic(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] != u'&')
            return caption[i + 1].toUpper();
        ++i; // "&&" is a plain ampersand
    }
    return {};
}

// The File menu names the flash and the RAM items with the same letters, and only the page shown
// enables its own pair. The menu's own search counts disabled items too and so, on the RAM page,
// lands on the flash item and does nothing; here a letter reaches the items that can be chosen:
// one of them is chosen at once, several are highlighted in turn.
class EnabledMnemonics final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu || event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & ~(Qt::AltModifier | Qt::ShiftModifier)) != 0 || key->text().size() != 1)
            return QObject::eventFilter(watched, event);
        const QChar letter = key->text()[0].toUpper();
        QList<QAction*> matches;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator() && action->isVisible() && Mnemonic(action->text()) == letter)
                matches.append(action);
        }
        QList<QAction*> enabled;
        for (QAction* action : matches) {
            if (action->isEnabled())
                enabled.append(action);
        }
        // Only where the menu's own search would go wrong: a letter shared with a disabled item.
        if (enabled.isEmpty() || enabled.size() == matches.size())
            return QObject::eventFilter(watched, event);
        if (enabled.size() == 1) {
            // As the menu does with a letter of its own: closed first, then the command.
            menu->close();
            enabled.first()->trigger();
            return true;
        }
        const qsizetype at = enabled.indexOf(menu->activeAction());
        menu->setActiveAction(enabled[(at + 1) % enabled.size()]);
        return true;
    }
};

QMenu* AddMenu(QMenuBar& bar, const char* caption, const char* name) {
    QMenu* menu = bar.addMenu(QString::fromLatin1(caption));
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    menu->installEventFilter(new EnabledMnemonics(menu));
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
