// The flash and RAM image files: loading arbitrary files into a grid, and saving a grid.
// Input: the kind (even: flash, odd: RAM), whether to type over one cell before saving, that
// cell's address and text (a length byte and its bytes), then the file's content.

#include "Check.h"
#include "FuzzInput.h"
#include "ScratchFiles.h"
#include "images/ImageLayout.h"
#include "platform/Profile.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

namespace {

using namespace quorvel;
using fuzz::Check;

class MapGrid final : public CellGrid {
public:
    std::string CellText(int row, int column) const override {
        const auto found = m_cells.find({row, column});
        return found == m_cells.end() ? std::string() : found->second;
    }
    void SetCellText(int row, int column, const std::string& text) override { m_cells[{row, column}] = text; }

private:
    std::map<std::pair<int, int>, std::string> m_cells;
};

std::string Cell(const ImageKind& kind, const CellGrid& grid, int address) {
    return grid.CellText(kind.row(address), kind.column(address));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const ImageKind& kind = input.Flag() ? RamImage() : FlashImage();
    const bool typeOver = input.Flag();
    const int typedAddress = kind.firstAddress + input.Below(kind.lastAddress - kind.firstAddress + 1);
    const std::string typed = input.Text();
    const std::string content = input.Rest();

    MapGrid grid;
    LoadImage(kind, grid, fuzz::WriteScratchFile("image.ini", content));
    for (int address = kind.firstAddress; address <= kind.lastAddress; ++address) {
        const std::string text = Cell(kind, grid, address);
        Check(text.size() <= 59, "a cell holds at most 59 characters of its value");
        Check(text.find(';') == std::string::npos, "a remark after ';' is not loaded");
    }

    if (typeOver)
        grid.SetCellText(kind.row(typedAddress), kind.column(typedAddress), typed);
    int badAddress = -1;
    const auto entries = ImageEntries(kind, grid, badAddress);
    if (!entries) {
        // A value may hold a null character, which loads but cannot be written back.
        Check(badAddress >= kind.firstAddress && badAddress <= kind.lastAddress &&
                  !profile::IsSafeValue(Cell(kind, grid, badAddress)),
              "only a cell that would break the file's layout stops a save, and it is named");
        return 0;
    }
    Check(entries->size() == static_cast<std::size_t>(kind.lastAddress - kind.firstAddress + 2),
          "a save writes the device name and one key per address");

    // A loaded grid saved and loaded again keeps every cell whose text reads back as written.
    const std::string saved = fuzz::ScratchPath("saved.ini");
    std::remove(saved.c_str());
    Check(profile::WriteStrings(*entries, saved).Ok(), "a new image file can be written");
    MapGrid reloaded;
    LoadImage(kind, reloaded, saved);
    for (int address = kind.firstAddress; address <= kind.lastAddress; ++address) {
        const std::string text = Cell(kind, grid, address);
        if (profile::ValueReadsBack(text) && text.size() <= 59 && text.find(';') == std::string::npos)
            Check(Cell(kind, reloaded, address) == text, "a saved cell loads back unchanged");
    }
    return 0;
}
