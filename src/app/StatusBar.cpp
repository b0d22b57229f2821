/*
 * Builds the status bar in two stages: the constructor adds the text panel alone, and
 * AddDateTimePanels later sizes it from the window width, adds the date and time panels and starts
 * the clock timer. The pixel widths worked out there are kept, so ShowFastLink can take its
 * panel's width out of panel 1 and give it back. RefreshClock writes to panels 2 and 3, which is
 * why the timer only starts once they exist.
 */
#include "app/StatusBar.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <algorithm>

namespace quorvel {

namespace {
constexpr int ClockPanelTwips = 1500;
constexpr int TextPanelMarginTwips = 3500;
constexpr int ClockRefreshMs = 1000;
constexpr int FastLinkPanelTwips = 1000;
constexpr char FastLinkCaption[] = "Fast Link";
} // namespace

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("stbStatus"));
    setSizeGripEnabled(false);
    // Panels 2 and 3 stay null until AddDateTimePanels, and the timer is set up here but not
    // started.
    m_panels[0] = AddPanel("stbStatusPanel1");
    // The clock panels only show minutes, so a coarse timer (woken on whole seconds, merged with
    // other wake-ups) keeps them current without costing anything measurable.
    m_clock.setTimerType(Qt::VeryCoarseTimer);
    m_clock.setInterval(ClockRefreshMs);
    connect(&m_clock, &QTimer::timeout, this, &StatusBar::RefreshClock);
}

QLabel* StatusBar::AddPanel(const char* name) {
    auto* panel = new QLabel(this);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setIndent(3);
    addWidget(panel);
    return panel;
}

void StatusBar::AddDateTimePanels(int windowWidthTwips, const Twips& twips) {
    // A second call does nothing, so the widths from the first call stay in force.
    if (m_panels[1])
        return;
    // For a window 9000 twips wide, panel 1 gets 5500 twips, leaving 3500, of which the two clock
    // panels take 3000.
    m_textPanelPixels = twips.ToPixels(windowWidthTwips - TextPanelMarginTwips);
    m_fastLinkPixels = twips.ToPixels(FastLinkPanelTwips);
    m_panels[0]->setFixedWidth(m_textPanelPixels);
    m_panels[1] = AddPanel("stbStatusPanel2");
    m_panels[2] = AddPanel("stbStatusPanel3");
    m_panels[1]->setFixedWidth(twips.ToPixels(ClockPanelTwips));
    m_panels[2]->setFixedWidth(twips.ToPixels(ClockPanelTwips));
    m_panels[1]->setAlignment(Qt::AlignCenter);
    m_panels[2]->setAlignment(Qt::AlignCenter);
    RefreshClock();
    m_clock.start();
}

void StatusBar::SetPanelText(const std::string& text) {
    m_panels[0]->setText(QString::fromStdString(text));
    // What the panel is too narrow for (a long device name) can still be read.
    m_panels[0]->setToolTip(m_panels[0]->text());
}

void StatusBar::ShowFastLink(bool on) {
    // Asking for the state already shown does nothing, so the panel is never added twice.
    if (on == (m_fastLink != nullptr))
        return;
    if (on) {
        m_fastLink = new QLabel(QString::fromLatin1(FastLinkCaption), this);
        m_fastLink->setObjectName(QStringLiteral("stbStatusFastLink"));
        m_fastLink->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_fastLink->setAlignment(Qt::AlignCenter);
        // m_fastLinkPixels stays 0 until AddDateTimePanels has run, hence the required order of
        // calls.
        m_fastLink->setFixedWidth(m_fastLinkPixels);
        insertWidget(1, m_fastLink);
        // Index 1 puts the panel right after panel 1, which shrinks by its width, clamped at 0.
        m_panels[0]->setFixedWidth(std::max(0, m_textPanelPixels - m_fastLinkPixels));
    } else {
        delete m_fastLink;
        m_fastLink = nullptr;
        m_panels[0]->setFixedWidth(m_textPanelPixels);
    }
}

QLabel* StatusBar::FastLinkPanel() const {
    return m_fastLink;
}

QLabel* StatusBar::Panel(int index) const {
    // Indexes are 1-based; anything outside 1..3 gives null.
    return index >= 1 && index <= 3 ? m_panels[static_cast<std::size_t>(index - 1)] : nullptr;
}

void StatusBar::RefreshClock() {
    // QLabel ignores a text it already shows, so most ticks draw nothing.
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    m_panels[1]->setText(locale.toString(now.date(), QLocale::ShortFormat));
    m_panels[2]->setText(locale.toString(now.time(), QLocale::ShortFormat));
}

} // namespace quorvel
