/*
 * Converts between twips and pixels at a logical dpi, rounding to the nearest unit: 1000 twips at
 * 96 dpi is 66.67, so 67 pixels.
 */
#include "platform/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace quorvel {

Twips Twips::ForPrimaryScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return Twips(screen ? screen->logicalDotsPerInch() : 96.0);
}

int Twips::ToPixels(int twips) const {
    return static_cast<int>(std::lround(twips * m_dpi / PerInch));
}

int Twips::ToTwips(int pixels) const {
    return static_cast<int>(std::lround(pixels * PerInch / m_dpi));
}

} // namespace quorvel
