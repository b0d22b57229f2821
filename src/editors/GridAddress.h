#pragma once

#include "link/ChipMap.h"

namespace quorvel {

// Where each chip byte sits in the flash grid `ggg`: rows 1-2 are page 1 (0x20-0x3F), rows 3-4
// page 2 (0x40-0x5F); the row label is the address's high hex digit and columns 3-18 its low one.
namespace FlashGridAddress {
constexpr int First = ChipAddress::FlashPage1;
constexpr int Last = ChipAddress::FlashLast;
constexpr int FirstDataColumn = 3;
constexpr int Row(int address) {
    return address / 16 - 1;
}
constexpr int Column(int address) {
    return address % 16 + FirstDataColumn;
}
constexpr int Of(int row, int column) {
    return (row + 1) * 16 + (column - FirstDataColumn);
}
constexpr int PageOfRow(int row) {
    return (row + 1) / 2;
}
constexpr int FirstRowOfPage(int page) {
    return 2 * page - 1;
}
} // namespace FlashGridAddress

// Where each RAM byte sits in the RAM grid `gg`: row 1 holds 0x00-0x0F, row 2 0x10-0x1F.
namespace RamGridAddress {
constexpr int First = ChipAddress::RamFirst;
constexpr int Last = ChipAddress::RamLast;
constexpr int FirstDataColumn = 1;
constexpr int Row(int address) {
    return address < 16 ? 1 : 2;
}
constexpr int Column(int address) {
    return address % 16 + FirstDataColumn;
}
constexpr int Of(int row, int column) {
    return 16 * (row - 1) + (column - FirstDataColumn);
}
} // namespace RamGridAddress

} // namespace quorvel
