/*
 * Draws a table of text cells whose row heights and column widths are kept in twips and turned
 * into pixels only when a cell's rectangle is needed. The cells live in one row-major vector that
 * Resize rebuilds whenever the row or column count changes. Each setter checks that the cell
 * exists, stores the value and repaints just that cell. paintEvent fills the dirty area, draws
 * every cell it touches and then the sunken edge, and rows below the fixed-row count get their own
 * default colours.
 */
#include "monitor/RegisterGrid.h"

#include "platform/Fonts.h"

#include <QPaintEvent>
#include <QPainter>

namespace quorvel {

namespace {
// These sizes go to rows and columns that SetRows and SetCols add; existing entries keep their own
// sizes.
constexpr int DefaultColWidthTwips = 960;
constexpr int DefaultRowHeightTwips = 240;
constexpr int TextInsetPixels = 2;
// paintEvent fills the dirty area with this grey first, so whatever lies beyond the last row and
// column shows it.
const QColor EmptyAreaColor(128, 128, 128);
const QColor FixedBackColor(192, 192, 192);
const QColor CellBackDefault(255, 255, 255);
const QColor GridLineColor(192, 192, 192);
const QColor FixedGridLineColor(96, 96, 96);
} // namespace

RegisterGrid::RegisterGrid(QWidget* parent, const Twips& twips, const QFont& font)
    : QWidget(parent), m_twips(twips), m_font(font) {
    setFont(font);
    // Clicks may give the grid the focus for a moment; focusInEvent passes it on at once.
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// m_rows must hold the new count before Resize, which allocates m_rows * m_cols cells and is given
// the old row count with the unchanged column count. A negative count becomes zero.
void RegisterGrid::SetRows(int rows) {
    const int oldRows = m_rows;
    m_rows = std::max(0, rows);
    m_rowHeights.resize(static_cast<std::size_t>(m_rows), DefaultRowHeightTwips);
    Resize(oldRows, m_cols);
}

// This mirrors SetRows: the new column count is stored first, and Resize is given the old one.
void RegisterGrid::SetCols(int cols) {
    const int oldCols = m_cols;
    m_cols = std::max(0, cols);
    m_colWidths.resize(static_cast<std::size_t>(m_cols), DefaultColWidthTwips);
    Resize(m_rows, oldCols);
}

void RegisterGrid::SetFixedRows(int rows) {
    m_fixedRows = rows;
    update();
}

void RegisterGrid::SetRowHeight(int row, int twips) {
    if (row < 0 || row >= m_rows)
        return;
    m_rowHeights[static_cast<std::size_t>(row)] = twips;
    update();
}

void RegisterGrid::SetColWidth(int col, int twips) {
    if (col < 0 || col >= m_cols)
        return;
    m_colWidths[static_cast<std::size_t>(col)] = twips;
    update();
}

void RegisterGrid::SetWordWrap(bool wrap) {
    m_wordWrap = wrap;
    update();
}

// The index of a kept cell moves when the column count changes. Going from 3 to 4 columns, cell
// (1,2) moves from 1*3+2 = 5 to 1*4+2 = 6. Cells outside the overlap are dropped or start empty.
void RegisterGrid::Resize(int oldRows, int oldCols) {
    // The cells that stay keep their contents.
    std::vector<Cell> cells(static_cast<std::size_t>(m_rows * m_cols));
    for (int row = 0; row < std::min(oldRows, m_rows); ++row)
        for (int col = 0; col < std::min(oldCols, m_cols); ++col)
            cells[static_cast<std::size_t>(row * m_cols + col)] =
                std::move(m_cells[static_cast<std::size_t>(row * oldCols + col)]);
    m_cells.swap(cells);
    update();
}

// Every accessor goes through here, so an out-of-range row or column yields null, and the call
// then does nothing or returns a default.
RegisterGrid::Cell* RegisterGrid::At(int row, int col) {
    if (row < 0 || row >= m_rows || col < 0 || col >= m_cols)
        return nullptr;
    return &m_cells[static_cast<std::size_t>(row * m_cols + col)];
}

const RegisterGrid::Cell* RegisterGrid::At(int row, int col) const {
    return const_cast<RegisterGrid*>(this)->At(row, col);
}

void RegisterGrid::SetText(int row, int col, const std::string& utf8) {
    Cell* cell = At(row, col);
    if (!cell)
        return;
    const QString text = QString::fromStdString(utf8);
    if (cell->text == text)
        return;
    cell->text = text;
    UpdateCell(row, col);
}

std::string RegisterGrid::Text(int row, int col) const {
    const Cell* cell = At(row, col);
    return cell ? cell->text.toStdString() : std::string();
}

void RegisterGrid::SetCellAlignment(int row, int col, Qt::Alignment alignment) {
    if (Cell* cell = At(row, col)) {
        cell->alignment = alignment;
        UpdateCell(row, col);
    }
}

Qt::Alignment RegisterGrid::CellAlignment(int row, int col) const {
    const Cell* cell = At(row, col);
    if (!cell)
        return {};
    if (cell->alignment)
        return *cell->alignment;
    // With no alignment set, text that parses as a number after trimming, such as " 12.5 ", sits
    // right. Anything else, empty text included, sits left.
    bool numeric = false;
    cell->text.trimmed().toDouble(&numeric);
    return (numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

bool RegisterGrid::HasCellAlignment(int row, int col) const {
    const Cell* cell = At(row, col);
    return cell && cell->alignment.has_value();
}

void RegisterGrid::SetCellFontSize(int row, int col, double points) {
    if (Cell* cell = At(row, col)) {
        cell->pointSize = points;
        UpdateCell(row, col);
    }
}

double RegisterGrid::CellFontSize(int row, int col) const {
    const Cell* cell = At(row, col);
    if (!cell)
        return 0;
    // A size of zero or less means none was set, so the grid font's size applies.
    return cell->pointSize > 0 ? cell->pointSize : m_font.pointSizeF();
}

void RegisterGrid::SetCellBackColor(int row, int col, QColor color) {
    Cell* cell = At(row, col);
    if (!cell || cell->back == color)
        return;
    cell->back = color;
    UpdateCell(row, col);
}

QColor RegisterGrid::CellBackColor(int row, int col) const {
    const Cell* cell = At(row, col);
    if (!cell)
        return {};
    if (cell->back.isValid())
        return cell->back;
    return row < m_fixedRows ? FixedBackColor : CellBackDefault;
}

void RegisterGrid::SetCellForeColor(int row, int col, QColor color) {
    Cell* cell = At(row, col);
    if (!cell || cell->fore == color)
        return;
    cell->fore = color;
    UpdateCell(row, col);
}

QColor RegisterGrid::CellForeColor(int row, int col) const {
    const Cell* cell = At(row, col);
    if (!cell)
        return {};
    return cell->fore.isValid() ? cell->fore : QColor(Qt::black);
}

void RegisterGrid::SetCellPicture(int row, int col, const QPixmap& picture) {
    if (Cell* cell = At(row, col)) {
        cell->picture = picture;
        UpdateCell(row, col);
    }
}

bool RegisterGrid::HasCellPicture(int row, int col) const {
    const Cell* cell = At(row, col);
    return cell && !cell->picture.isNull();
}

// Both DrawnFont and paintEvent use these flags, so the font is fitted under the same alignment
// and wrapping it is drawn with.
int RegisterGrid::Flags(int row, int col) const {
    int flags = static_cast<int>(CellAlignment(row, col));
    if (m_wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

QFont RegisterGrid::DrawnFont(int row, int col) const {
    QFont font = m_font;
    const Cell* cell = At(row, col);
    if (!cell)
        return font;
    if (cell->pointSize > 0)
        font.setPointSizeF(cell->pointSize);
    // The box shrinks by the same insets that paintEvent draws the text in: 2 pixels at the sides
    // and 1 at the top and bottom.
    const QRect box = CellRectPixels(row, col).adjusted(TextInsetPixels, 1, -TextInsetPixels, -1);
    return FitFont(font, cell->text, box.size(), Flags(row, col));
}

int RegisterGrid::CellLeft(int col) const {
    // Offsets start after the border. For column 2 with default widths this is the border plus
    // 1920 twips, and indexes past the last column stop at the grid's full width.
    int left = m_twips.ToTwips(BorderPixels);
    for (int c = 0; c < col && c < m_cols; ++c)
        left += m_colWidths[static_cast<std::size_t>(c)];
    return left;
}

int RegisterGrid::CellTop(int row) const {
    int top = m_twips.ToTwips(BorderPixels);
    for (int r = 0; r < row && r < m_rows; ++r)
        top += m_rowHeights[static_cast<std::size_t>(r)];
    return top;
}

QRect RegisterGrid::CellRectPixels(int row, int col) const {
    if (row < 0 || row >= m_rows || col < 0 || col >= m_cols)
        return {};
    // Each edge is converted from twips on its own, so a cell's right edge and its neighbour's
    // left edge land on the same pixel and rounding leaves no gaps. An out-of-range cell gives an
    // empty rectangle.
    const int left = m_twips.ToPixels(CellLeft(col));
    const int right = m_twips.ToPixels(CellLeft(col) + CellWidth(col));
    const int top = m_twips.ToPixels(CellTop(row));
    const int bottom = m_twips.ToPixels(CellTop(row) + CellHeight(row));
    return {left, top, right - left, bottom - top};
}

void RegisterGrid::UpdateCell(int row, int col) {
    update(CellRectPixels(row, col));
}

void RegisterGrid::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The focus that a click gave the grid goes straight on to the focus target, when one is set.
    if (m_focusTarget)
        m_focusTarget->setFocus(Qt::OtherFocusReason);
}

void RegisterGrid::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect dirty = event->rect();
    painter.fillRect(dirty, EmptyAreaColor);

    for (int row = 0; row < m_rows; ++row) {
        for (int col = 0; col < m_cols; ++col) {
            const QRect box = CellRectPixels(row, col);
            // Only cells that meet the dirty rectangle are drawn, so an UpdateCell repaint draws
            // just the cell it names.
            if (!box.intersects(dirty))
                continue;
            const Cell& cell = m_cells[static_cast<std::size_t>(row * m_cols + col)];
            const bool fixed = row < m_fixedRows;
            // The clip keeps a picture or text larger than its cell from spilling into its
            // neighbours, and restore drops the clip before the next cell.
            painter.save();
            painter.setClipRect(box);
            painter.fillRect(box, CellBackColor(row, col));
            if (!cell.picture.isNull())
                painter.drawPixmap(box.topLeft(), cell.picture);
            if (!cell.text.isEmpty()) {
                painter.setPen(cell.fore.isValid() ? cell.fore : QColor(Qt::black));
                painter.setFont(DrawnFont(row, col));
                painter.drawText(box.adjusted(TextInsetPixels, 1, -TextInsetPixels, -1), Flags(row, col),
                                 cell.text);
            }
            // Each cell draws only its right and bottom lines, so the line between two neighbours
            // is drawn once.
            painter.setPen(fixed ? FixedGridLineColor : GridLineColor);
            painter.drawLine(box.topRight(), box.bottomRight());
            painter.drawLine(box.bottomLeft(), box.bottomRight());
            painter.restore();
        }
    }

    // The sunken edge of the control.
    const QRect edge = rect().adjusted(0, 0, -1, -1);
    // The edge is drawn after the cells so that none can cover it: dark lines at the top and left,
    // light ones at the bottom and right, in two rings.
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(edge.topLeft(), edge.topRight());
    painter.drawLine(edge.topLeft(), edge.bottomLeft());
    painter.setPen(Qt::white);
    painter.drawLine(edge.bottomLeft(), edge.bottomRight());
    painter.drawLine(edge.topRight(), edge.bottomRight());
    const QRect inner = edge.adjusted(1, 1, -1, -1);
    painter.setPen(QColor(64, 64, 64));
    painter.drawLine(inner.topLeft(), inner.topRight());
    painter.drawLine(inner.topLeft(), inner.bottomLeft());
    painter.setPen(QColor(212, 208, 200));
    painter.drawLine(inner.bottomLeft(), inner.bottomRight());
    painter.drawLine(inner.topRight(), inner.bottomRight());
}

} // namespace quorvel
