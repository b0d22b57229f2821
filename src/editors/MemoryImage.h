#pragma once

#include "editors/ProgrammingOutcome.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quorvel {

// The bytes of a block of chip memory (the two flash pages, the RAM) as the user has them in an
// editor: the text of each address's cell, which the grid shows, programming and the image files
// read, and image files and chip reads fill. The text is kept as given rather than as a number,
// because an image file may hold any text for an address ("a", "1AB", nothing at all) and saving
// must write it back exactly; whether it is a byte at all is decided only when it is used.
class MemoryImage {
public:
    MemoryImage(int firstAddress, int lastAddress);

    int First() const { return m_first; }
    int Last() const { return m_first + static_cast<int>(m_texts.size()) - 1; }

    const std::string& Text(int address) const;
    // The byte the text stands for, as the in-place editors read an entry: InvalidHexByte when it
    // is none, 0 for the empty text.
    std::int16_t Byte(int address) const;

    void SetText(int address, const std::string& text);
    // Two upper-case hex digits.
    void SetByte(int address, int value);
    // What a read of the chip got: each byte in two hex digits, UnreadCellText for a failed read.
    void SetRead(const MemoryBytes& bytes);

    // Called after an address's text changed, so that a grid can show it.
    void SetOnChange(std::function<void(int address)> onChange) { m_onChange = std::move(onChange); }

private:
    std::size_t Index(int address) const;

    int m_first;
    std::vector<std::string> m_texts;
    std::function<void(int)> m_onChange;
};

} // namespace quorvel
