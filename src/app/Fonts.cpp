#include "app/Fonts.h"

#include <QStringList>

namespace quorvel {

QFont PageTabFont() {
    QFont font;
    // Casual rounded faces first; a plain sans serif reads better on a small tab than the
    // calligraphic face that font matching would otherwise pick for "cursive".
    font.setFamilies({QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"),
                      QStringLiteral("Comic Relief"), QStringLiteral("URW Gothic"),
                      QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(12);
    return font;
}

QFont DialogFont(int pointSize) {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(pointSize);
    return font;
}

} // namespace quorvel
