#pragma once

#include "editors/EditorServices.h"
#include "platform/Twips.h"

#include <QObject>
#include <memory>

class QWidget;

namespace quorvel {

// The Ram page: the 32 RAM bytes in the grid `gg`, read, written byte by byte or as a whole, and
// moved to and from flash page 0.
class RamEditor final : public QObject, public CellGrid {
public:
    RamEditor(EditorServices services, QWidget* picRam, const Twips& twips);
    ~RamEditor() override;

    void InitRamGrid();
    void ReadRam();
    // "Write Grid to RAM" and "Transfer RAM to Flash Page 0" become usable once an image was opened.
    void EnableAfterImageOpened();

    std::string CellText(int row, int column) const override;
    void SetCellText(int row, int column, const std::string& text) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorvel
