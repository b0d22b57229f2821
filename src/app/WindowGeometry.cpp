/*
 * Positions and sizes top-level windows by their outer frame, working from the frame geometry Qt
 * reports.
 */
#include "app/WindowGeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace quorvel {

namespace {

QRect ScreenGeometry(const QWidget& form) {
    const QScreen* screen = form.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all the rectangle is empty, so the window is centred on the origin.
    return screen ? screen->geometry() : QRect();
}

} // namespace

void CenterForm(QWidget& form) {
    const QRect screen = ScreenGeometry(form);
    const QSize outer = form.frameGeometry().size();
    // A 1920x1080 screen at 0,0 and an 800x600 frame give move(560, 240).
    form.move(screen.left() + screen.width() / 2 - outer.width() / 2,
              screen.top() + screen.height() / 2 - outer.height() / 2);
}

void FixOuterSize(QWidget& form, QSize outerSize) {
    const QSize frame = form.frameGeometry().size() - form.size();
    // Before framing the frame is 0x0, so the inner size equals outerSize.
    const QSize inner = outerSize - frame;
    if (form.minimumSize() != inner || form.maximumSize() != inner)
        form.setFixedSize(inner);
    if (form.size() != inner)
        form.resize(inner);
}

} // namespace quorvel
