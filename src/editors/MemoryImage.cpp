/*
 * Keeps one text per address of a contiguous memory block, indexed by its offset from the first
 * address, and reports each real change through the callback so a grid can follow; SetByte and
 * SetRead both go through SetText.
 */
#include "editors/MemoryImage.h"

#include "editors/HexByteText.h"

#include <cassert>

namespace quorvel {

MemoryImage::MemoryImage(int firstAddress, int lastAddress)
    : m_first(firstAddress), m_texts(static_cast<std::size_t>(lastAddress - firstAddress + 1)) {}

std::size_t MemoryImage::Index(int address) const {
    assert(address >= First() && address <= Last());
    return static_cast<std::size_t>(address - m_first);
}

const std::string& MemoryImage::Text(int address) const {
    return m_texts[Index(address)];
}

std::int16_t MemoryImage::Byte(int address) const {
    return ValidateHexByte(Text(address));
}

void MemoryImage::SetText(int address, const std::string& text) {
    std::string& held = m_texts[Index(address)];
    // Setting the text a cell already holds returns before the callback, so it causes no redraw.
    if (held == text)
        return;
    held = text;
    if (m_onChange)
        m_onChange(address);
}

void MemoryImage::SetByte(int address, int value) {
    SetText(address, HexByte(value));
}

void MemoryImage::SetRead(const MemoryBytes& bytes) {
    // A failed read stores UnreadCellText, which holds no hex digit, so Byte later gives
    // InvalidHexByte for it and no write takes it as a value.
    for (int address = bytes.start; address < bytes.start + bytes.Count(); ++address) {
        const std::optional<int> value = bytes.At(address);
        SetText(address, value ? HexByte(*value) : std::string(UnreadCellText));
    }
}

} // namespace quorvel
