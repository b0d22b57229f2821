#include "app/FormSurface.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QSvgRenderer>

namespace quorvel {

namespace {
// The picture covers the whole design area of the window, 12000 x 9000 twips.
constexpr int BackgroundWidthTwips = 12000;
constexpr int BackgroundHeightTwips = 9000;
} // namespace

FormSurface::FormSurface(const Twips& twips, QWidget* parent) : QWidget(parent), m_twips(twips) {
    setObjectName(QStringLiteral("Form2Surface"));
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
}

void FormSurface::paintEvent(QPaintEvent* event) {
    const qreal ratio = devicePixelRatioF();
    if (m_background.isNull() || m_background.devicePixelRatio() != ratio) {
        const QSize size = m_twips.Size(BackgroundWidthTwips, BackgroundHeightTwips);
        m_background = QPixmap(size * ratio);
        m_background.setDevicePixelRatio(ratio);
        m_background.fill(Qt::white);
        QPainter canvas(&m_background);
        QSvgRenderer(QStringLiteral(":/art/background.svg"))
            .render(&canvas, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    QPainter painter(this);
    const QRect exposed = event->rect();
    painter.drawPixmap(QRectF(exposed), m_background,
                       QRectF(QPointF(exposed.topLeft()) * ratio, QSizeF(exposed.size()) * ratio));
}

void FormSurface::mouseMoveEvent(QMouseEvent* event) {
    // Moves over a control that does not handle them are passed up to the surface; only those over
    // the bare surface count.
    if (m_onMouseMove && childAt(event->position().toPoint()) == nullptr)
        m_onMouseMove();
    QWidget::mouseMoveEvent(event);
}

} // namespace quorvel
