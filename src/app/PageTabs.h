#pragma once

#include "platform/Twips.h"

#include <QColor>
#include <QObject>
#include <QWidget>
#include <array>
#include <functional>

class QLineEdit;

namespace quorvel {

// shpPage(i): the rounded black frame round a page tab. It takes no mouse events, so the pointer
// over its rim counts as over the window surface.
class RoundedFrame final : public QWidget {
public:
    explicit RoundedFrame(QWidget* parent);
    void SetBorder(int width, QColor color);
    // A dotted ring inside the border while the tab it frames has the keyboard focus.
    void SetFocusRing(bool on);
    bool FocusRing() const { return m_focusRing; }
    int BorderWidth() const { return m_borderWidth; }
    QColor BorderColor() const { return m_borderColor; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_borderWidth = 1;
    QColor m_borderColor;
    bool m_focusRing = false;
};

// The column of page tabs txtPage(0..4) in their frames shpPage(0..4): read-only text boxes that
// report clicks and pointer moves; "Cell Params" and "System" exist but are never shown. The
// "Trends" tab txtPage(5) was added later, in the room the never-shown "Cell Params" leaves.
// The shown tabs also take the keyboard focus with Tab, and Enter or Space chooses the page.
class PageTabs final : public QObject {
public:
    static constexpr int Count = 5; // the window's original tabs
    static constexpr int Trends = 5;
    static constexpr int AllTabs = 6;
    static inline const QColor CaptionGrey{224, 224, 224};
    static inline const QColor FrameGrey{192, 192, 192};

    PageTabs(QWidget* surface, const Twips& twips);

    void SetOnClick(std::function<void(int index)> handler) { m_onClick = std::move(handler); }
    // Enter or Space on the tab that has the focus; the focus stays on it.
    void SetOnKeyChoice(std::function<void(int index)> handler) { m_onKeyChoice = std::move(handler); }
    // The shown tabs from top to bottom: the order of Tab and of Ctrl+PgUp / Ctrl+PgDn.
    static const std::array<int, 4>& ShownInOrder();
    void SetOnMouseMove(std::function<void(int index)> handler) { m_onMouseMove = std::move(handler); }

    // Frame i gets the red border 4 wide, every other frame the grey border 1 wide.
    void MarkSelected(int index);
    void SetCaptionColor(int index, QColor color);
    QColor CaptionColor(int index) const;
    QLineEdit* Tab(int index) const { return m_tabs[static_cast<std::size_t>(index)]; }
    RoundedFrame* Frame(int index) const { return m_frames[static_cast<std::size_t>(index)]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int IndexOf(QObject* watched) const;

    std::array<RoundedFrame*, AllTabs> m_frames{};
    std::array<QLineEdit*, AllTabs> m_tabs{};
    std::function<void(int)> m_onClick;
    std::function<void(int)> m_onKeyChoice;
    std::function<void(int)> m_onMouseMove;
};

} // namespace quorvel
