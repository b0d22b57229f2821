#pragma once

#include "editors/EditorServices.h"
#include "platform/Twips.h"

#include <QObject>
#include <memory>

class QWidget;

namespace quorvel {

// The Flash page: flash pages 1 and 2 in the grid `ggg`, read, edited in place and programmed.
class MemoryImage;

class FlashEditor final : public QObject {
public:
    FlashEditor(EditorServices services, QWidget* picFlash, const Twips& twips);
    ~FlashEditor() override;

    void InitFlashGrid();
    // "Write Flash" becomes usable once an image was opened or saved.
    void EnableWriteFlash();

    // Flash pages 1 and 2 as the grid shows them; image files and programming use them.
    MemoryImage& Image();
    const MemoryImage& Image() const;

    // Any cell of the grid; setting a data cell sets its byte in the image.
    std::string CellText(int row, int column) const;
    void SetCellText(int row, int column, const std::string& text);

    // Whether flash page 1 or 2 was read by "Read Flash" or a click on its page number. An edit of
    // a page that was not reads the page from the chip first.
    bool FlashPageRead(int page) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorvel
