/*
 * Builds a table whose every cell gets an item up front, with the header cells grey and
 * unselectable. All mouse input on its viewport goes through the event filter, not the table's own
 * handling. Each cell keeps its text twice: the raw bytes under a user role, which Text returns,
 * and a UTF-8 decoded copy that is only displayed. A left press builds a Press, moves the grid's
 * own current cell and then calls the mouse-down handler; the matching release calls the click
 * handler. Double clicks and moves are swallowed, so the table never makes a drag selection of its
 * own.
 */
#include "editors/EditorGrid.h"

#include <QByteArray>
#include <QFont>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableWidget>
#include <cmath>

namespace quorvel {
namespace {

// The cell's text as it was given, byte for byte; the display role only shows it.
constexpr int RawTextRole = Qt::UserRole;

const QColor FixedBackColor(0xC0, 0xC0, 0xC0);

} // namespace

// The loop below calls IsDataCell, which needs m_rows to m_fixedColumns already set; the
// initializer list sets them first, in declaration order.
EditorGrid::EditorGrid(QWidget* parent, const char* objectName, const Twips& twips, int rows, int columns,
                       int fixedRows, int fixedColumns)
    : m_twips(twips), m_table(new QTableWidget(rows, columns, parent)), m_rows(rows), m_columns(columns),
      m_fixedRows(fixedRows), m_fixedColumns(fixedColumns) {
    m_table->setObjectName(QString::fromLatin1(objectName));
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    // Without a minimum of one pixel, the header's default minimum would widen the one-twip spacer
    // column set through SetColumnWidthTwips.
    m_table->horizontalHeader()->setMinimumSectionSize(1);
    m_table->verticalHeader()->setMinimumSectionSize(1);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The table never opens an editor of its own; a cell's text changes only through SetText.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setTabKeyNavigation(false);
    // The current cell moves with the mouse only; the keyboard belongs to the in-place editor.
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setWordWrap(false);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            auto* item = new QTableWidgetItem;
            const bool fixed = !IsDataCell(row, column);
            // Fixed cells are labels: they never become the selection.
            item->setFlags(fixed ? Qt::ItemIsEnabled : (Qt::ItemIsEnabled | Qt::ItemIsSelectable));
            if (fixed)
                item->setBackground(FixedBackColor);
            // Every item starts with an empty raw text, so Text gives an empty string for a cell
            // that was never set.
            item->setData(RawTextRole, QByteArray());
            m_table->setItem(row, column, item);
        }
    }
    // Mouse events land on the viewport, not on the table itself, so the filter is installed
    // there.
    m_table->viewport()->installEventFilter(this);
}

bool EditorGrid::IsDataCell(int row, int column) const {
    // Example with one fixed row and three fixed columns: (1,3) is the first data cell; (0,5) and
    // (1,2) are fixed cells, and (5,3) is outside a five-row grid.
    return row >= m_fixedRows && row < m_rows && column >= m_fixedColumns && column < m_columns;
}

void EditorGrid::SetSizeTwips(int widthTwips, int heightTwips) {
    m_table->resize(m_twips.Size(widthTwips, heightTwips));
}

void EditorGrid::SetColumnWidthTwips(int column, int widthTwips) {
    // Even a column of a single twip keeps one pixel, as a spacer.
    m_table->setColumnWidth(column, std::max(1, m_twips.ToPixels(widthTwips)));
}

void EditorGrid::SetRowHeightTwips(int row, int heightTwips) {
    m_table->setRowHeight(row, std::max(1, m_twips.ToPixels(heightTwips)));
}

void EditorGrid::MergeRows(int column, int firstRow, int lastRow) {
    // The span counts both ends: MergeRows(0, 1, 2) gives row 1 a span of two rows, hiding row 2's
    // cell in that column.
    m_table->setSpan(firstRow, column, lastRow - firstRow + 1, 1);
}

QTableWidgetItem* EditorGrid::Item(int row, int column) const {
    return m_table->item(row, column);
}

std::string EditorGrid::Text(int row, int column) const {
    const QTableWidgetItem* item = Item(row, column);
    if (item == nullptr)
        return {};
    // These are the stored bytes, not the displayed text, so bytes that are not valid UTF-8 come
    // back exactly as SetText got them.
    return item->data(RawTextRole).toByteArray().toStdString();
}

void EditorGrid::SetText(int row, int column, const std::string& text) {
    QTableWidgetItem* item = Item(row, column);
    if (item == nullptr)
        return;
    const QByteArray raw = QByteArray::fromStdString(text);
    item->setData(RawTextRole, raw);
    // Only the displayed copy is decoded; bytes that are not valid UTF-8 change there and nowhere
    // else.
    item->setText(QString::fromUtf8(raw));
}

void EditorGrid::SetCentred(int row, int column) {
    if (QTableWidgetItem* item = Item(row, column))
        item->setTextAlignment(Qt::AlignCenter);
}

void EditorGrid::SetLeftAligned(int row, int column) {
    if (QTableWidgetItem* item = Item(row, column))
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void EditorGrid::SetPicture(int row, int column, const QPixmap& picture) {
    if (QTableWidgetItem* item = Item(row, column)) {
        item->setData(Qt::DecorationRole, picture);
        // The icon size applies to the whole table, so the last picture set decides it for every
        // cell.
        m_table->setIconSize(picture.size());
    }
}

void EditorGrid::SetCellStyle(int row, int column, bool bold, const QColor& foreColor) {
    QTableWidgetItem* item = Item(row, column);
    if (item == nullptr)
        return;
    QFont font = item->font();
    font.setBold(bold);
    item->setFont(font);
    item->setForeground(foreColor);
}

QColor EditorGrid::CellForeColor(int row, int column) const {
    const QTableWidgetItem* item = Item(row, column);
    // A cell whose colour was never set has no brush; it reports the palette's text colour, the
    // colour it actually shows, so a caller can restore it later.
    if (item == nullptr || item->foreground().style() == Qt::NoBrush)
        return m_table->palette().color(QPalette::Text);
    return item->foreground().color();
}

void EditorGrid::SetCurrent(int row, int column) {
    m_row = row;
    m_column = column;
    // A fixed cell still becomes current in m_row and m_column, but the table is left with no
    // current index and no selection.
    if (IsDataCell(row, column)) {
        m_table->setCurrentCell(row, column);
    } else {
        m_table->clearSelection();
        m_table->setCurrentIndex(QModelIndex());
    }
}

QRect EditorGrid::CellRect(int row, int column) const {
    return m_table->visualRect(m_table->model()->index(row, column));
}

void EditorGrid::MouseDown(const QPoint& position) {
    Press press;
    press.xTwips = m_twips.ToTwips(position.x());
    const QModelIndex index = m_table->indexAt(position);
    // A press below the last row or right of the last column hits no index and keeps row and
    // column at -1.
    if (index.isValid()) {
        press.row = index.row();
        press.column = index.column();
    }
    // The current cell follows the press; a fixed cell stands for a data cell of its row (a row
    // label) or of its column (a column header). The fixed corner and the space below the last row
    // leave the current cell where it was.
    if (press.row >= m_fixedRows && press.column >= 0)
        SetCurrent(press.row, std::max(press.column, m_fixedColumns));
    else if (press.row >= 0 && press.column >= m_fixedColumns)
        SetCurrent(m_fixedRows, press.column);
    // Runs after the current cell moved, even for a press on no cell. With one fixed row and three
    // fixed columns, a press on (2,0) makes (2,3) current, a press on (0,7) makes (1,7) current,
    // and a press on (0,1) or below the last row changes nothing.
    if (m_onMouseDown)
        m_onMouseDown(press);
}

bool EditorGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_table->viewport())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        // The second press of a double click is no click of its own.
        return true;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // A release counts as a click only after a left press this filter saw, so each press
            // gives at most one click.
            m_pressed = true;
            MouseDown(mouse->position().toPoint());
        }
        // Presses of other buttons are swallowed too: the table never moves its own current cell.
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && m_pressed) {
            m_pressed = false;
            if (m_onClick)
                m_onClick();
        }
        return true;
    }
    case QEvent::MouseMove:
        // Dragging never selects a block of cells.
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace quorvel
