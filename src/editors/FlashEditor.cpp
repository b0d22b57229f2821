// Provisional: the flash editor lands with its own change; this keeps the shell buildable.
#include "editors/FlashEditor.h"

#include <map>

namespace quorvel {

struct FlashEditor::Impl {
    explicit Impl(EditorServices s) : services(std::move(s)) {}
    EditorServices services;
    std::map<std::pair<int, int>, std::string> cells;
};

FlashEditor::FlashEditor(EditorServices services, QWidget*, const Twips&)
    : m_impl(std::make_unique<Impl>(std::move(services))) {}
FlashEditor::~FlashEditor() = default;
std::string FlashEditor::CellText(int row, int column) const {
    const auto found = m_impl->cells.find({row, column});
    return found == m_impl->cells.end() ? std::string() : found->second;
}
void FlashEditor::SetCellText(int row, int column, const std::string& text) { m_impl->cells[{row, column}] = text; }
void FlashEditor::InitFlashGrid() {}
void FlashEditor::EnableWriteFlash() {}

} // namespace quorvel
