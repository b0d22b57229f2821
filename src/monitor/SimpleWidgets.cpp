/*
 * Paints three small widgets and reports clicks on a label. ShapeWidget fills its whole rectangle
 * with one colour and brush style, with an optional black outline. BitBox draws a white box with a
 * sunken edge and centred text, bold or not, in a font that FitFont shrinks to fit. ClickLabel
 * calls its handler when a left press and the next left release both land on it. The setters
 * repaint only when the value actually changes.
 */
#include "monitor/SimpleWidgets.h"

#include "platform/Fonts.h"

#include <QMouseEvent>
#include <QPainter>

namespace quorvel {

ShapeWidget::ShapeWidget(QWidget* parent, QColor fillColor, Qt::BrushStyle fillStyle)
    : QWidget(parent), m_fill(fillColor), m_style(fillStyle) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShapeWidget::SetBorderVisible(bool visible) {
    // Setting the value it already has does nothing, so no repaint is queued.
    if (m_border == visible)
        return;
    m_border = visible;
    update();
}

void ShapeWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QBrush(m_fill, m_style));
    if (m_border) {
        painter.setPen(Qt::black);
        // A one-pixel outline drawn around a rectangle covers one pixel more than its width and
        // height, so the rectangle shrinks by one to keep the right and bottom lines inside the
        // widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

BitBox::BitBox(QWidget* parent, const QString& text, const QFont& font)
    : QWidget(parent), m_text(text), m_designFont(font) {
    setFocusPolicy(Qt::NoFocus);
}

void BitBox::SetBold(bool bold) {
    if (m_bold == bold)
        return;
    m_bold = bold;
    update();
}

QFont BitBox::DrawnFont() const {
    QFont font = m_designFont;
    font.setBold(m_bold);
    // Bold is applied before fitting because bold text is wider. The 2-pixel inset matches the
    // area paintEvent draws into, so the measured area and the drawn area are the same.
    return FitFont(font, m_text, rect().adjusted(2, 2, -2, -2).size(), Qt::AlignCenter);
}

void BitBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect box = rect();
    painter.fillRect(box, Qt::white);
    // A sunken edge, as a text box has.
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(box.topLeft(), box.topRight());
    painter.drawLine(box.topLeft(), box.bottomLeft());
    // The lighter bottom and right lines complete the inset look.
    painter.setPen(QColor(224, 224, 224));
    painter.drawLine(box.bottomLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomRight());
    painter.setPen(Qt::black);
    painter.setFont(DrawnFont());
    painter.drawText(box.adjusted(2, 2, -2, -2), Qt::AlignCenter, m_text);
}

void ClickLabel::mousePressEvent(QMouseEvent* event) {
    // A press with any other button clears the flag, so only a left press can start a click.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    // Pressing, dragging off the label and releasing outside it gives no click.
    const bool click =
        m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Cleared on every release, so a later release without a fresh press never counts.
    m_pressed = false;
    event->accept();
    // Without a handler set, a click is simply dropped.
    if (click && m_onClick)
        m_onClick();
}

} // namespace quorvel
