#pragma once

#include "editors/EditorGrid.h"
#include "platform/Twips.h"

#include <QPixmap>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace quorvel {

QPushButton* MakeButton(QWidget* panel, const char* objectName, const char* caption, const Twips& twips,
                        TwipsRect place);
// The in-place byte editor: hidden until a grid click opens it.
QLineEdit* MakeInPlaceEditor(QWidget* panel, const char* objectName);
// The locked light-yellow sign with red text shown while the chip is programmed.
QLineEdit* MakeProgrammingSign(QWidget* panel, const char* objectName, const char* text, const Twips& twips,
                               TwipsRect place);
// A hint under a grid: small grey text on the panel's background.
QLabel* MakeHintLabel(QWidget* panel, const char* objectName, const char* text, const Twips& twips,
                      TwipsRect place);
QLabel* MakeTitleLabel(QWidget* panel, const char* objectName, const char* text, const Twips& twips,
                       TwipsRect place);
// The msn/lsn legend for the grids' corner cell: the row label is the address's most significant
// hex digit, the column header its least significant one.
QPixmap MsnLsnPicture(const Twips& twips);

// Puts the editor over the cell, 30 twips inside its edges, empties it, shows it and focuses it.
void OpenEditorOverCell(QLineEdit* editor, const EditorGrid& grid, int row, int column, const Twips& twips);

// The busy (hourglass) pointer for as long as it lives; the previous pointer comes back after.
class BusyPointer {
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

// The grid is hidden while a block of its cells is filled, and shown again after.
class HiddenWhileFilling {
public:
    explicit HiddenWhileFilling(EditorGrid& grid);
    ~HiddenWhileFilling();
    HiddenWhileFilling(const HiddenWhileFilling&) = delete;
    HiddenWhileFilling& operator=(const HiddenWhileFilling&) = delete;

private:
    EditorGrid& m_grid;
};

} // namespace quorvel
