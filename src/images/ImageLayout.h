#pragma once

#include "editors/EditorServices.h"
#include "platform/Profile.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// One kind of image file: which section holds it, which chip addresses it covers and where each
// address sits in its grid. Keys are the addresses in upper-case hex without leading zeros.
struct ImageKind {
    const char* section;
    int firstAddress;
    int lastAddress;
    int (*row)(int address);
    int (*column)(int address);
};

const ImageKind& FlashImage();
const ImageKind& RamImage();

// "20", "5F", "0", "1F": the key of an address.
std::string ImageKey(int address);

// Fills the grid's cells for every address of the kind from the file, reading each value as the
// settings file does with an empty default: at most 59 characters, a value with ";" cut before it
// and trimmed, and the empty text for a missing key or file (nothing is written back).
void LoadImage(const ImageKind& kind, CellGrid& grid, const std::string& fileName);

// The entries a save writes, in order: "Name" = "Quorvel" in "Device", then one key per address
// with its cell's text. A cell whose text would break the file's layout (a line break or a null
// character) gives nothing, and `badAddress` names it.
std::optional<std::vector<profile::Entry>> ImageEntries(const ImageKind& kind, const CellGrid& grid,
                                                        int& badAddress);

} // namespace quorvel
