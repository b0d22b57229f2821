/*
 * Paints an SVG resource stretched over the widget and runs the click handler on a left-button
 * release inside it.
 */
#include "app/SvgImage.h"

#include <QMouseEvent>
#include <QPainter>

namespace quorvel {

SvgImage::SvgImage(const QString& resource, QWidget* parent) : QWidget(parent), m_renderer(resource) {}

void SvgImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_renderer.render(&painter, QRectF(rect()));
}

void SvgImage::mouseReleaseEvent(QMouseEvent* event) {
    if (m_onClick && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        m_onClick();
        return;
    }
    // Other releases, or any release when no handler is set, go to the base class.
    QWidget::mouseReleaseEvent(event);
}

} // namespace quorvel
