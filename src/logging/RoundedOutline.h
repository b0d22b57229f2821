#pragma once

#include <QColor>
#include <QWidget>

namespace quorvel {

// A rounded rectangle drawn as an outline only (the frame shape around a group of controls);
// clicks go through it to the controls it frames.
class RoundedOutline final : public QWidget {
public:
    RoundedOutline(QColor color, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

} // namespace quorvel
