/*
 * Picks installed substitutes for the font families the layout names, and shrinks fonts so that
 * text fits its space. A fixed preference table drives ClosestFamily, which LayoutFont uses to
 * build fonts. FitFont reduces the point size in quarter steps until the text's bounding rectangle
 * fits the box. FitButtonCaption applies this to a button's contents area. SetLabelText instead
 * grows a label so its text is not cut off.
 */
#include "platform/Fonts.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <map>
#include <vector>

namespace quorvel {

namespace {

// Each list starts with the requested name itself, followed by substitutes in order of preference.
// An unknown family gets the empty list.
const std::vector<QString>& Candidates(const QString& family) {
    static const std::map<QString, std::vector<QString>> table{
        {QStringLiteral("MS Sans Serif"),
         {"MS Sans Serif", "Microsoft Sans Serif", "Arial", "Liberation Sans", "Arimo", "Nimbus Sans",
          "Nimbus Sans L", "Helvetica", "DejaVu Sans"}},
        {QStringLiteral("Arial"),
         {"Arial", "Liberation Sans", "Arimo", "Nimbus Sans", "Nimbus Sans L", "Helvetica", "DejaVu Sans"}},
        {QStringLiteral("Comic Sans MS"),
         {"Comic Sans MS", "Comic Neue", "Comic Relief", "Comic Shanns", "DejaVu Sans", "Nimbus Sans"}},
    };
    static const std::vector<QString> none;
    const auto found = table.find(family);
    return found == table.end() ? none : found->second;
}

} // namespace

QString ClosestFamily(const QString& family) {
    const QStringList installed = QFontDatabase::families();
    for (const QString& candidate : Candidates(family)) {
        // The match ignores case, and the candidate is returned as spelt in the table.
        if (installed.contains(candidate, Qt::CaseInsensitive))
            return candidate;
    }
    // When no candidate is installed, the requested name is returned unchanged and Qt's own font
    // matching applies.
    return family;
}

QFont LayoutFont(const QString& family, double pointSize, bool bold) {
    QFont font(ClosestFamily(family));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QFont FitFont(QFont font, const QString& text, QSize box, int flags) {
    // Empty text, or a box with no area, leaves the font unchanged.
    if (text.isEmpty() || box.width() <= 0 || box.height() <= 0)
        return font;
    constexpr double SmallestPoints = 5.0;
    const QRect limit(0, 0, box.width(), box.height());
    // A 9 pt font whose text first fits at 8.25 pt is shrunk three times: 8.75, 8.5, then 8.25.
    // Once the size reaches 5 pt the loop stops without measuring, so the text may still overflow.
    while (font.pointSizeF() > SmallestPoints) {
        // Measuring inside the box lets wrapping flags such as word wrap take effect.
        const QRect needed = QFontMetrics(font).boundingRect(limit, flags, text);
        if (needed.width() <= box.width() && needed.height() <= box.height())
            break;
        font.setPointSizeF(font.pointSizeF() - 0.25);
    }
    return font;
}

void FitButtonCaption(QAbstractButton* button, const QFont& designFont) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.rect = button->rect();
    option.text = button->text();
    // The caption is fitted to the style's contents area, which leaves out the bevel and padding.
    const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    button->setFont(FitFont(designFont, button->text(), contents.size(), Qt::AlignCenter));
}

void SetLabelText(QLabel* label, const QString& text) {
    label->setText(text);
    const QFontMetrics metrics(label->font());
    // The difference between the full width and the contents width covers the frame and the
    // contents margins.
    const int frame = label->width() - label->contentsRect().width();
    // The needed width is the text advance plus the frame, both margins and two pixels of slack.
    const int neededWidth = metrics.horizontalAdvance(text) + frame + 2 * label->margin() + 2;
    const int neededHeight = metrics.height() + (label->height() - label->contentsRect().height());
    QRect geometry = label->geometry();
    if (neededWidth > geometry.width()) {
        if (label->alignment() & Qt::AlignRight)
            geometry.setLeft(geometry.right() + 1 - neededWidth);
        else
            geometry.setWidth(neededWidth);
    }
    // A label only ever grows here and is never shrunk.
    if (neededHeight > geometry.height())
        geometry.setHeight(neededHeight);
    // The geometry is set only when it changed, which avoids a needless relayout.
    if (geometry != label->geometry())
        label->setGeometry(geometry);
}

void SetLabelText(QLabel* label, const std::string& utf8) {
    SetLabelText(label, QString::fromStdString(utf8));
}

} // namespace quorvel
