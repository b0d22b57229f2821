#pragma once

#include "link/Communication.h"
#include "link/PollingControl.h"
#include "platform/Dialogs.h"
#include "platform/Runtime.h"

#include <memory>
#include <string>

namespace quorvel {

// What the flash and RAM editors need from the rest of the program.
struct EditorServices {
    Runtime& runtime;
    Communication& link;
    Dialogs& dialogs;
    PollingControl& polling;
    std::string applicationTitle;
    // Set while one of the editors runs a sequence of chip accesses. The waits inside a sequence
    // let other handlers run; a second sequence started meanwhile would interleave its writes with
    // the first (the flash address and data registers are shared), so it is refused instead.
    // Copies of one EditorServices value share the flag: give both editors the same value.
    std::shared_ptr<bool> chipSequenceRunning = std::make_shared<bool>(false);
};

// Cell texts of an editor grid by (row, column), for the image files.
class CellGrid {
public:
    virtual ~CellGrid() = default;
    virtual std::string CellText(int row, int column) const = 0;
    virtual void SetCellText(int row, int column, const std::string& text) = 0;
};

} // namespace quorvel
