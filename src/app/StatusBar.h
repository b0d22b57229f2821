#pragma once

#include "platform/Twips.h"

#include <QStatusBar>
#include <QTimer>
#include <array>
#include <string>

class QLabel;

namespace quorvel {

// stbStatus: panel 1 the state of the link, panels 2 and 3 the date and the time in the system's
// short formats. The window starts with panel 1 alone; start-up adds the other two.
class StatusBar final : public QStatusBar {
public:
    explicit StatusBar(QWidget* parent);

    // Panel 1 as wide as the window less 3500 twips; date and time panels 1500 twips each.
    void AddDateTimePanels(int windowWidthTwips, const Twips& twips);
    void SetPanelText(const std::string& text);
    // While the fast link is on, a panel after panel 1 says so (panel 1 gives up the room for it),
    // so that whoever reads the readings knows how they were taken. Call after AddDateTimePanels.
    void ShowFastLink(bool on);
    // The fast-link panel, while it is shown.
    QLabel* FastLinkPanel() const;
    // Panel 1..3 (0 when the panel is not there yet).
    QLabel* Panel(int index) const;

private:
    QLabel* AddPanel(const char* name);
    void RefreshClock();

    std::array<QLabel*, 3> m_panels{};
    QLabel* m_fastLink = nullptr;
    int m_textPanelPixels = 0;
    int m_fastLinkPixels = 0;
    QTimer m_clock;
};

} // namespace quorvel
