#pragma once

#include <QSize>

class QWidget;

namespace quorvel {

// Centres the window (its outer frame) on the screen it is on.
void CenterForm(QWidget& form);

// Makes the window's outer size, frame and title bar included, `outerSize` and keeps the user from
// changing it. The frame is only known once the window manager has framed the window, so this is
// called again after the window is shown.
void FixOuterSize(QWidget& form, QSize outerSize);

} // namespace quorvel
