/*
 * Factory helpers that create the editors' widgets as children of a panel, placed by twips
 * rectangles converted through Twips, plus two guards that last for one block. The in-place editor
 * and the programming sign start hidden; OpenEditorOverCell later lays the editor over a grid cell
 * and gives it focus. Each guard undoes in its destructor what its constructor did, so it belongs
 * on the stack.
 */
#include "editors/EditorControls.h"

#include "platform/Fonts.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTableWidget>

namespace quorvel {
namespace {

const QColor SignBackColor(0xFF, 0xFF, 0xC0); // light yellow
const QColor SignTextColor(0xFF, 0x00, 0x00);
const QColor HintTextColor(0x80, 0x80, 0x80);

} // namespace

QPushButton* MakeButton(QWidget* panel, const char* objectName, const char* caption, const Twips& twips,
                        TwipsRect place) {
    auto* button = new QPushButton(QString::fromLatin1(caption), panel);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setGeometry(twips.Rect(place));
    // The layout's font, made smaller where a wider substitute family would cut the caption off.
    FitButtonCaption(button, LayoutFont(QStringLiteral("MS Sans Serif"), 8.25));
    return button;
}

QLineEdit* MakeInPlaceEditor(QWidget* panel, const char* objectName) {
    auto* editor = new QLineEdit(panel);
    editor->setObjectName(QString::fromLatin1(objectName));
    editor->setAlignment(Qt::AlignCenter);
    // Stays hidden until OpenEditorOverCell lays it over a cell.
    editor->hide();
    return editor;
}

QLineEdit* MakeProgrammingSign(QWidget* panel, const char* objectName, const char* text, const Twips& twips,
                               TwipsRect place) {
    auto* sign = new QLineEdit(QString::fromLatin1(text), panel);
    sign->setObjectName(QString::fromLatin1(objectName));
    sign->setReadOnly(true);
    // Read-only and kept out of focus, the sign only shows its text and cannot be typed into.
    sign->setFocusPolicy(Qt::NoFocus);
    sign->setAlignment(Qt::AlignCenter);
    sign->setFont(LayoutFont(QStringLiteral("Comic Sans MS"), 12.0));
    QPalette palette = sign->palette();
    palette.setColor(QPalette::Base, SignBackColor);
    palette.setColor(QPalette::Text, SignTextColor);
    sign->setPalette(palette);
    sign->setGeometry(twips.Rect(place));
    sign->hide();
    return sign;
}

QLabel* MakeTitleLabel(QWidget* panel, const char* objectName, const char* text, const Twips& twips,
                       TwipsRect place) {
    auto* label = new QLabel(QString::fromLatin1(text), panel);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(twips.Rect(place));
    return label;
}

QLabel* MakeHintLabel(QWidget* panel, const char* objectName, const char* text, const Twips& twips,
                      TwipsRect place) {
    // A hint is a title label with a smaller font and grey text.
    QLabel* label = MakeTitleLabel(panel, objectName, text, twips, place);
    label->setFont(LayoutFont(QStringLiteral("Arial"), 6.75));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, HintTextColor);
    label->setPalette(palette);
    return label;
}

QPixmap MsnLsnPicture(const Twips& twips) {
    QSvgRenderer renderer(QStringLiteral(":/art/msnlsn.svg"));
    QPixmap picture(twips.Size(990, 370));
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // Rendering without a target rectangle fills the whole 990x370-twip pixmap; the transparent
    // fill keeps whatever the SVG leaves empty see-through.
    renderer.render(&painter);
    return picture;
}

void OpenEditorOverCell(QLineEdit* editor, const EditorGrid& grid, int row, int column, const Twips& twips) {
    const QRect cell = grid.CellRect(row, column);
    // CellRect is added to the grid widget's position in its parent to give the editor's place.
    const QPoint gridOrigin = grid.Widget()->pos();
    const int inset = twips.ToPixels(30);
    editor->setGeometry(gridOrigin.x() + cell.left() + inset, gridOrigin.y() + cell.top() + inset,
                        std::max(1, cell.width() - 2 * inset), std::max(1, cell.height() - 2 * inset));
    editor->clear();
    editor->show();
    // Raised so that it paints over the grid it covers.
    editor->raise();
    editor->setFocus(Qt::MouseFocusReason);
}

BusyPointer::BusyPointer() {
    // Qt stacks override cursors, so each nested BusyPointer restores only its own.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}
BusyPointer::~BusyPointer() {
    QGuiApplication::restoreOverrideCursor();
}

HiddenWhileFilling::HiddenWhileFilling(EditorGrid& grid) : m_grid(grid) {
    // The destructor shows the grid again whatever its visibility was before.
    m_grid.Widget()->hide();
}
HiddenWhileFilling::~HiddenWhileFilling() {
    m_grid.Widget()->show();
}

} // namespace quorvel
