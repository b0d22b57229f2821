/*
 * Paints a one-pixel antialiased outline in the given colour with no fill, inset half a pixel so
 * the line falls on whole pixels, while mouse events pass through.
 */
#include "logging/RoundedOutline.h"

#include <QPainter>
#include <algorithm>

namespace quorvel {

RoundedOutline::RoundedOutline(QColor color, QWidget* parent) : QWidget(parent), m_color(color) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RoundedOutline::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_color, 1.0));
    painter.setBrush(Qt::NoBrush);
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The corner radius is an eighth of the shorter side: a 100×40 widget gives 39/8 ≈ 4.9.
    const double radius = std::min(outline.width(), outline.height()) / 8.0;
    painter.drawRoundedRect(outline, radius, radius);
}

} // namespace quorvel
