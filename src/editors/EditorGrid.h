#pragma once

#include "platform/Twips.h"

#include <QColor>
#include <QObject>
#include <QPixmap>
#include <QRect>
#include <functional>
#include <string>

class QTableWidget;
class QTableWidgetItem;
class QWidget;

namespace quorvel {

// A grid with fixed header rows and columns, as the flash and RAM pages use it: sizes in twips,
// cells that hold text exactly as given (bytes, even when an image file put odd ones there), a
// current cell of its own, and the mouse handled the way the editors expect: a press moves the
// current cell (a press on a fixed cell of a data row or column picks a data cell of it) and
// reports where it landed, its release is the click. The grid never edits a cell itself.
class EditorGrid final : public QObject {
public:
    struct Press {
        int xTwips = 0; // from the grid's left edge, rounded to a whole twip
        int row = -1;   // the cell pressed, -1 below the last row or right of the last column
        int column = -1;
    };

    // The table is a child of `parent`; the grid object itself belongs to its owner.
    EditorGrid(QWidget* parent, const char* objectName, const Twips& twips, int rows, int columns,
               int fixedRows, int fixedColumns);

    QTableWidget* Widget() const { return m_table; }
    int Rows() const { return m_rows; }
    int Columns() const { return m_columns; }
    bool IsDataCell(int row, int column) const;

    void SetSizeTwips(int widthTwips, int heightTwips);
    void SetColumnWidthTwips(int column, int widthTwips);
    void SetRowHeightTwips(int row, int heightTwips);
    // Equal neighbouring cells of this column share one cell from `firstRow` to `lastRow`.
    void MergeRows(int column, int firstRow, int lastRow);

    std::string Text(int row, int column) const;
    void SetText(int row, int column, const std::string& text);
    void SetCentred(int row, int column);
    void SetLeftAligned(int row, int column);
    void SetPicture(int row, int column, const QPixmap& picture);
    void SetCellStyle(int row, int column, bool bold, const QColor& foreColor);
    QColor CellForeColor(int row, int column) const;

    int Row() const { return m_row; }
    int Column() const { return m_column; }
    // Any cell may be current, a fixed one too; only a data cell shows as selected.
    void SetCurrent(int row, int column);

    // The cell's place in pixels within the grid (a merged cell covers its whole span).
    QRect CellRect(int row, int column) const;

    void SetOnMouseDown(std::function<void(const Press&)> handler) { m_onMouseDown = std::move(handler); }
    void SetOnClick(std::function<void()> handler) { m_onClick = std::move(handler); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableWidgetItem* Item(int row, int column) const;
    void MouseDown(const QPoint& position);

    Twips m_twips;
    QTableWidget* m_table;
    int m_rows;
    int m_columns;
    int m_fixedRows;
    int m_fixedColumns;
    int m_row = 0;
    int m_column = 0;
    bool m_pressed = false;
    std::function<void(const Press&)> m_onMouseDown;
    std::function<void()> m_onClick;
};

} // namespace quorvel
