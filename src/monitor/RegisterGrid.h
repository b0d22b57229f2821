#pragma once

#include "platform/Twips.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// The register grid `g`: a light table of cells painted directly, with the operations the register
// page uses (rows and columns, one fixed header row, cell text, alignment, font size, back colour,
// picture) and cell geometry in twips for the controls laid over it. Only the cells that change are
// repainted. The grid never keeps the keyboard focus: it hands it on to its focus target.
class RegisterGrid final : public QWidget {
    Q_OBJECT

public:
    RegisterGrid(QWidget* parent, const Twips& twips, const QFont& font);

    void SetFocusTarget(QWidget* target) { m_focusTarget = target; }

    void SetRows(int rows);
    void SetCols(int cols);
    int Rows() const { return m_rows; }
    int Cols() const { return m_cols; }
    void SetFixedRows(int rows);
    int FixedRows() const { return m_fixedRows; }
    void SetRowHeight(int row, int twips);
    void SetColWidth(int col, int twips);
    int RowHeight(int row) const { return m_rowHeights.at(static_cast<std::size_t>(row)); }
    int ColWidth(int col) const { return m_colWidths.at(static_cast<std::size_t>(col)); }
    void SetWordWrap(bool wrap);
    bool WordWrap() const { return m_wordWrap; }

    // Cells outside the grid are ignored (setters) or read as empty (getters).
    void SetText(int row, int col, const std::string& utf8);
    std::string Text(int row, int col) const;
    void SetCellAlignment(int row, int col, Qt::Alignment alignment);
    // The alignment the cell's text is drawn with; a cell never set aligns generally: text that
    // reads as a number to the right, other text to the left, both centred vertically.
    Qt::Alignment CellAlignment(int row, int col) const;
    bool HasCellAlignment(int row, int col) const;
    void SetCellFontSize(int row, int col, double points);
    double CellFontSize(int row, int col) const;
    void SetCellBackColor(int row, int col, QColor color);
    // The colour the cell is painted in (its own, or the default of its kind of row).
    QColor CellBackColor(int row, int col) const;
    // The colour of a cell's text (invalid: black).
    void SetCellForeColor(int row, int col, QColor color);
    QColor CellForeColor(int row, int col) const;
    void SetCellPicture(int row, int col, const QPixmap& picture);
    bool HasCellPicture(int row, int col) const;
    // The font the cell's text is drawn in (smaller than set when the text would not fit).
    QFont DrawnFont(int row, int col) const;

    // Cell geometry in twips, relative to the grid's own top-left corner (inside its border).
    int CellLeft(int col) const;
    int CellTop(int row) const;
    int CellWidth(int col) const { return ColWidth(col); }
    int CellHeight(int row) const { return RowHeight(row); }
    QRect CellRectPixels(int row, int col) const;

    static constexpr int BorderPixels = 2;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    struct Cell {
        QString text;
        std::optional<Qt::Alignment> alignment; // unset: general (numbers right, other text left)
        double pointSize = 0;                   // 0: the grid's font
        QColor back;                            // invalid: the default of the row
        QColor fore;                            // invalid: black
        QPixmap picture;
    };
    Cell* At(int row, int col);
    const Cell* At(int row, int col) const;
    void Resize(int oldRows, int oldCols);
    void UpdateCell(int row, int col);
    int Flags(int row, int col) const;

    Twips m_twips;
    QFont m_font;
    QPointer<QWidget> m_focusTarget;
    int m_rows = 0;
    int m_cols = 0;
    int m_fixedRows = 1;
    bool m_wordWrap = false;
    std::vector<int> m_rowHeights;
    std::vector<int> m_colWidths;
    std::vector<Cell> m_cells;
};

} // namespace quorvel
