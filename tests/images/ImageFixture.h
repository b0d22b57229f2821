/*
 * Shared helpers for the image tests: byte-exact file reading and writing, fixture lookup, the
 * mapping from an address to its grid cell, and the made-up byte patterns. ImageFixture adds a
 * temporary folder for the files and an ImageFileCommands built over both editors, whose busy
 * callback appends each flag to busyCalls.
 */
#pragma once

#include "editors/EditorFixture.h"
#include "images/ImageFileCommands.h"

#include <QTemporaryDir>
#include <fstream>
#include <iterator>
#include <sstream>

namespace quorvel::test {

inline std::string ReadBytes(const std::string& path) {
    // Binary mode keeps CR LF pairs as they are, so files compare byte for byte; a file that
    // cannot be opened reads as empty.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
inline std::string Fixture(const std::string& name) {
    return ReadBytes(std::string(QUORVEL_SOURCE_DIR) + "/tests/images/fixtures/" + name);
}

// Where each address sits in its grid.
inline int FlashRow(int address) {
    // Flash rows start at 1 for 0x20 (32/16-1 = 1) and end at 4 for 0x5F, and columns put the low
    // nibble after three leading columns, so 0x2A lands in column 13.
    return address / 16 - 1;
}
inline int FlashColumn(int address) {
    return address % 16 + 3;
}
inline int RamRow(int address) {
    // RAM 0x00-0x0F is row 1 and 0x10-0x1F is row 2, each at its low nibble plus 1.
    return address < 16 ? 1 : 2;
}
inline int RamColumn(int address) {
    return address % 16 + 1;
}

// The made-up bytes of the fixture images.
inline std::string FlashPattern(int address) {
    // For 0x20: 32*37+11 = 1195, and 1195 % 256 = 171.
    return HexByte((address * 37 + 11) % 256);
}
inline std::string RamPattern(int address) {
    return HexByte((address * 53 + 7) % 256);
}

// Both editors, the image commands and a folder for the files.
class ImageFixture : public EditorFixture {
protected:
    std::string PathOf(const std::string& name) const {
        return folder.filePath(QString::fromStdString(name)).toStdString();
    }

    void FillFlash(const std::function<std::string(int)>& text) {
        for (int address = 0x20; address <= 0x5F; ++address)
            flash.SetCellText(FlashRow(address), FlashColumn(address), text(address));
    }
    void FillRam(const std::function<std::string(int)>& text) {
        for (int address = 0x00; address <= 0x1F; ++address)
            ram.SetCellText(RamRow(address), RamColumn(address), text(address));
    }
    std::string FlashCell(int address) const {
        return flash.CellText(FlashRow(address), FlashColumn(address));
    }
    std::string RamCell(int address) const { return ram.CellText(RamRow(address), RamColumn(address)); }

    bool WriteFlashEnabled() { return FlashButton("cmdWriteAllFlash")->isEnabled(); }
    bool WriteRamEnabled() { return RamButton("cmdWriteAllRam")->isEnabled(); }
    bool Ram2FlashEnabled() { return RamButton("cmdRam2Flash")->isEnabled(); }

    QTemporaryDir folder;
    std::vector<bool> busyCalls;
    // busyCalls is declared before images, so it is built first and exists when the callback
    // pushes onto it.
    ImageFileCommands images{dialogs, polling.owner,     flash,
                             ram,     "Quorvel Monitor", [this](bool busy) { busyCalls.push_back(busy); }};
};

} // namespace quorvel::test
