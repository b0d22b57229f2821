/*
 * Builds the column of page tabs on the window surface. For each tab design it creates a
 * RoundedFrame and a read-only, borderless QLineEdit, placed from twip coordinates; only the
 * designs marked shown are made visible and take Tab focus. Every tab's events pass through
 * PageTabs' event filter. The filter turns pointer moves, left-button releases inside a tab, and
 * Enter, Return or Space into the three optional callbacks, and swallows presses. The frames draw
 * the border set by MarkSelected and a dotted focus ring that follows the tab's FocusIn and
 * FocusOut.
 */
#include "app/PageTabs.h"

#include "platform/Fonts.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace quorvel {

namespace {

// One row per tab index. textTopTwips places the caption, and the frame's top is derived from it.
struct TabDesign {
    const char* caption;
    int textTopTwips;
    bool shown;
    const char* toolTip;
};

// Row order is PageTabs' index order. Trends at index 5 reuses top 5220 of the hidden "Cell
// Params", so those two never show at once.
constexpr std::array<TabDesign, PageTabs::AllTabs> Tabs{{
    {"Registers", 2700, true, "The register page (Ctrl+1)"},
    {"Ram", 3540, true, "The RAM page (Ctrl+2)"},
    {"Flash", 4380, true, "The flash page (Ctrl+3)"},
    {"Cell Params", 5220, false, ""},
    {"System", 6060, false, ""},
    {"Trends", 5220, true, "The Trends page (Ctrl+4)"},
}};
constexpr const char* ToolTipTail = "\nCtrl+PgUp, Ctrl+PgDn: the page above or below";

constexpr int TextLeftTwips = 240;
constexpr int TextWidthTwips = 1215;
constexpr int TextHeightTwips = 315;
constexpr int FrameLeftTwips = 120;
constexpr int FrameWidthTwips = 1455;
constexpr int FrameHeightTwips = 495;
// The frame sits round the text with equal margins above and below.
constexpr int FrameAboveTextTwips = (FrameHeightTwips - TextHeightTwips) / 2;
constexpr int SelectedBorderWidth = 4;
constexpr int BorderWidth = 1;
constexpr qreal CornerRadius = 8.0;

} // namespace

RoundedFrame::RoundedFrame(QWidget* parent) : QWidget(parent), m_borderColor(PageTabs::FrameGrey) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RoundedFrame::SetBorder(int width, QColor color) {
    m_borderWidth = width;
    m_borderColor = color;
    update();
}

void RoundedFrame::SetFocusRing(bool on) {
    if (m_focusRing == on)
        return;
    m_focusRing = on;
    update();
}

void RoundedFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the path, so insetting by half its width keeps the whole stroke inside
    // the widget. For the 4-wide selected border, the path sits 2 pixels in.
    const qreal inset = m_borderWidth / 2.0;
    QPen pen(m_borderColor, m_borderWidth);
    painter.setPen(pen);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), CornerRadius,
                            CornerRadius);
    if (m_focusRing) {
        // Inside the widest border, so that it shows on the chosen tab too.
        const qreal ring = SelectedBorderWidth + 1.5;
        painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(ring, ring, -ring, -ring), CornerRadius - 2,
                                CornerRadius - 2);
    }
}

PageTabs::PageTabs(QWidget* surface, const Twips& twips) : QObject(surface) {
    const QFont font = LayoutFont(QStringLiteral("Comic Sans MS"), 12);
    for (int i = 0; i < AllTabs; ++i) {
        const TabDesign& design = Tabs[static_cast<std::size_t>(i)];
        auto* frame = new RoundedFrame(surface);
        frame->setObjectName(QStringLiteral("shpPage%1").arg(i));
        // The frame is 1455 = 120 + 1215 + 120 twips wide, giving a 120-twip margin on each side
        // of the text box that starts at 240.
        frame->setGeometry(twips.Rect(FrameLeftTwips, design.textTopTwips - FrameAboveTextTwips,
                                      FrameWidthTwips, FrameHeightTwips));
        auto* tab = new QLineEdit(QString::fromLatin1(design.caption), surface);
        tab->setObjectName(QStringLiteral("txtPage%1").arg(i));
        tab->setGeometry(twips.Rect(TextLeftTwips, design.textTopTwips, TextWidthTwips, TextHeightTwips));
        tab->setReadOnly(true);
        tab->setFrame(false);
        tab->setAlignment(Qt::AlignCenter);
        tab->setFont(font);
        tab->setCursor(Qt::ArrowCursor);
        tab->setContextMenuPolicy(Qt::NoContextMenu);
        // A click hands the keyboard focus to cmdFocus; Tab brings it to a shown tab.
        tab->setFocusPolicy(design.shown ? Qt::TabFocus : Qt::NoFocus);
        if (design.shown)
            tab->setToolTip(QString::fromLatin1(design.toolTip) + QString::fromLatin1(ToolTipTail));
        tab->setMouseTracking(true);
        tab->installEventFilter(this);
        QPalette colours = tab->palette();
        colours.setColor(QPalette::Base, Qt::black);
        colours.setColor(QPalette::Text, CaptionGrey);
        tab->setPalette(colours);
        // Hidden tabs are still created, so every index 0..5 has a frame and a tab behind Tab()
        // and Frame().
        frame->setVisible(design.shown);
        tab->setVisible(design.shown);
        m_frames[static_cast<std::size_t>(i)] = frame;
        m_tabs[static_cast<std::size_t>(i)] = tab;
    }
}

void PageTabs::MarkSelected(int index) {
    // Every frame is reset, hidden ones included, so only `index` ends red. `index` must lie in
    // 0..5; it is not checked.
    for (int i = 0; i < AllTabs; ++i)
        Frame(i)->SetBorder(BorderWidth, FrameGrey);
    Frame(index)->SetBorder(SelectedBorderWidth, Qt::red);
}

void PageTabs::SetCaptionColor(int index, QColor color) {
    QLineEdit* tab = Tab(index);
    QPalette colours = tab->palette();
    // Unchanged colour: the palette is left alone, so no palette change is sent.
    if (colours.color(QPalette::Text) == color)
        return;
    colours.setColor(QPalette::Text, color);
    tab->setPalette(colours);
}

QColor PageTabs::CaptionColor(int index) const {
    return Tab(index)->palette().color(QPalette::Text);
}

int PageTabs::IndexOf(QObject* watched) const {
    for (int i = 0; i < AllTabs; ++i) {
        if (m_tabs[static_cast<std::size_t>(i)] == watched)
            return i;
    }
    // Returned for any object that is not a tab; eventFilter then passes its events on.
    return -1;
}

const std::array<int, 4>& PageTabs::ShownInOrder() {
    // Hidden tabs 3 and 4 are left out, so keyboard page stepping skips them.
    static constexpr std::array<int, 4> Order{0, 1, 2, Trends};
    return Order;
}

bool PageTabs::eventFilter(QObject* watched, QEvent* event) {
    const int index = IndexOf(watched);
    if (index < 0)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove:
        if (m_onMouseMove)
            m_onMouseMove(index);
        return true; // no text selection by dragging over a tab
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Presses are swallowed so the line edit never starts a selection; the click is acted on
        // at the release instead.
        return true;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // Passed on after the ring is set, so the line edit still handles its own focus change.
        Frame(index)->SetFocusRing(event->type() == QEvent::FocusIn);
        return QObject::eventFilter(watched, event);
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Other keys go on to the line edit, so Tab and Shift+Tab still move the focus.
        if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space)
            return QObject::eventFilter(watched, event);
        if (m_onKeyChoice)
            m_onKeyChoice(index);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Only a left release still inside the tab counts, so dragging off a tab before letting go
        // chooses nothing. The release is swallowed either way.
        if (mouse->button() == Qt::LeftButton && Tab(index)->rect().contains(mouse->position().toPoint()) &&
            m_onClick)
            m_onClick(index);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace quorvel
