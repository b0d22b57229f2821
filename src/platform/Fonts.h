#pragma once

#include <QFont>
#include <QSize>
#include <QString>
#include <string>

class QAbstractButton;
class QLabel;

namespace quorvel {

// The family the layout names when it is installed, otherwise the closest installed family
// (an Arial-metric sans for "MS Sans Serif" and "Arial", a rounded sans for "Comic Sans MS").
QString ClosestFamily(const QString& family);
QFont LayoutFont(const QString& family, double pointSize, bool bold = false);

// The font, made smaller in quarter points where needed, so that `text` fits into `box`
// (laid out with the drawText `flags`). Substitute families are often wider than the originals.
QFont FitFont(QFont font, const QString& text, QSize box, int flags = 0);

// Gives a button of fixed size a font at which its caption fits inside the style's contents area.
void FitButtonCaption(QAbstractButton* button, const QFont& designFont);

// Sets a label's text and enlarges the label when the text would be cut off: to the left for a
// right-aligned label (its right edge stays), to the right otherwise.
void SetLabelText(QLabel* label, const QString& text);
void SetLabelText(QLabel* label, const std::string& utf8);

} // namespace quorvel
