#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace quorvel::test {

// The width a text needs and the width it is given, in pixels.
struct TextRoom {
    int needed;
    int available;
};

// A push button's caption, drawn in `font`, against the contents area its style leaves it.
inline TextRoom CaptionRoom(const QPushButton& button, const QFont& font) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.rect = button.rect();
    option.text = button.text();
    const QRect contents = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
    return {QFontMetrics(font).horizontalAdvance(button.text()), contents.width()};
}

} // namespace quorvel::test
