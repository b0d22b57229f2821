// Provisional: the ram editor lands with its own change; this keeps the shell buildable.
#include "editors/RamEditor.h"

#include <map>

namespace quorvel {

struct RamEditor::Impl {
    explicit Impl(EditorServices s) : services(std::move(s)) {}
    EditorServices services;
    std::map<std::pair<int, int>, std::string> cells;
};

RamEditor::RamEditor(EditorServices services, QWidget*, const Twips&)
    : m_impl(std::make_unique<Impl>(std::move(services))) {}
RamEditor::~RamEditor() = default;
std::string RamEditor::CellText(int row, int column) const {
    const auto found = m_impl->cells.find({row, column});
    return found == m_impl->cells.end() ? std::string() : found->second;
}
void RamEditor::SetCellText(int row, int column, const std::string& text) { m_impl->cells[{row, column}] = text; }
void RamEditor::InitRamGrid() {}
void RamEditor::ReadRam() {}
void RamEditor::EnableAfterImageOpened() {}

} // namespace quorvel
