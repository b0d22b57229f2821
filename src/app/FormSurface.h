#pragma once

#include "platform/Twips.h"

#include <QPixmap>
#include <QWidget>
#include <functional>

namespace quorvel {

// The main window's own surface (its client area): the background picture, drawn from the top-left
// corner at its design size, and the pointer moves that fall on the surface itself rather than on
// one of the controls placed on it.
class FormSurface final : public QWidget {
public:
    FormSurface(const Twips& twips, QWidget* parent);
    void SetOnMouseMove(std::function<void()> handler) { m_onMouseMove = std::move(handler); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    Twips m_twips;
    // Rendered once: the readings on the surface change every polling tick, and each change
    // repaints the part of the background under it.
    QPixmap m_background;
    std::function<void()> m_onMouseMove;
};

} // namespace quorvel
