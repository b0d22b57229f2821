#pragma once

#include "editors/EditorServices.h"
#include "platform/Twips.h"

#include <QObject>
#include <memory>

class QWidget;

namespace quorvel {

// The Ram page: the 32 RAM bytes in the grid `gg`, read, written byte by byte or as a whole, and
// moved to and from flash page 0.
class MemoryImage;

class RamEditor final : public QObject {
public:
    RamEditor(EditorServices services, QWidget* picRam, const Twips& twips);
    ~RamEditor() override;

    void InitRamGrid();
    void ReadRam();
    // "Write Grid to RAM" and "Transfer RAM to Flash Page 0" become usable once an image was opened.
    void EnableAfterImageOpened();

    // The RAM bytes as the grid shows them; image files and "Write Grid to RAM" use them.
    MemoryImage& Image();
    const MemoryImage& Image() const;

    // Any cell of the grid; setting a data cell sets its byte in the image.
    std::string CellText(int row, int column) const;
    void SetCellText(int row, int column, const std::string& text);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorvel
