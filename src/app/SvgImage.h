#pragma once

#include <QSvgRenderer>
#include <QWidget>
#include <functional>

namespace quorvel {

// A picture control: an SVG from the resources drawn to fill the control's rectangle. A click
// (button released over the picture) runs `onClick` when one is set.
class SvgImage final : public QWidget {
public:
    SvgImage(const QString& resource, QWidget* parent);
    void SetOnClick(std::function<void()> handler) { m_onClick = std::move(handler); }
    bool HasPicture() const { return m_renderer.isValid(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QSvgRenderer m_renderer;
    std::function<void()> m_onClick;
};

} // namespace quorvel
