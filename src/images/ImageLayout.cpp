#include "images/ImageLayout.h"

#include "editors/GridAddress.h"
#include "platform/BlankText.h"

#include <cstdio>

namespace quorvel {
namespace {

// The reading buffer of the classic profile call: 60 characters with the terminating one.
constexpr std::size_t ValueBufferSize = 60;

int FlashRow(int address) {
    return FlashGridAddress::Row(address);
}
int FlashColumn(int address) {
    return FlashGridAddress::Column(address);
}
int RamRow(int address) {
    return RamGridAddress::Row(address);
}
int RamColumn(int address) {
    return RamGridAddress::Column(address);
}

} // namespace

const ImageKind& FlashImage() {
    static const ImageKind kind{"Flash Data", FlashGridAddress::First, FlashGridAddress::Last, FlashRow,
                                FlashColumn};
    return kind;
}

const ImageKind& RamImage() {
    static const ImageKind kind{"Ram Data", RamGridAddress::First, RamGridAddress::Last, RamRow, RamColumn};
    return kind;
}

std::string ImageKey(int address) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(address));
    return text;
}

void LoadImage(const ImageKind& kind, CellGrid& grid, const std::string& fileName) {
    std::vector<std::string> keys;
    for (int address = kind.firstAddress; address <= kind.lastAddress; ++address)
        keys.push_back(ImageKey(address));
    // One reading of the file for all keys; each value is what the one-key reader gives.
    const std::vector<std::string> values =
        profile::GetStrings(kind.section, keys, "", ValueBufferSize, fileName);
    for (int address = kind.firstAddress; address <= kind.lastAddress; ++address)
        grid.SetCellText(kind.row(address), kind.column(address),
                         WithoutRemark(values[static_cast<std::size_t>(address - kind.firstAddress)]));
}

std::optional<std::vector<profile::Entry>> ImageEntries(const ImageKind& kind, const CellGrid& grid,
                                                        int& badAddress) {
    std::vector<profile::Entry> entries;
    entries.push_back({"Device", "Name", "Quorvel"});
    for (int address = kind.firstAddress; address <= kind.lastAddress; ++address) {
        std::string text = grid.CellText(kind.row(address), kind.column(address));
        if (!profile::IsSafeValue(text)) {
            badAddress = address;
            return std::nullopt;
        }
        entries.push_back({kind.section, ImageKey(address), std::move(text)});
    }
    return entries;
}

} // namespace quorvel
