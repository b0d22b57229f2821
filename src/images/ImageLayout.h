#pragma once

#include "editors/MemoryImage.h"
#include "platform/Profile.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// The section of an image file that holds each kind of image. Its keys are the addresses of the
// image in upper-case hex without leading zeros.
inline constexpr char FlashImageSection[] = "Flash Data";
inline constexpr char RamImageSection[] = "Ram Data";

// "20", "5F", "0", "1F": the key of an address.
std::string ImageKey(int address);

// Sets every address of the image from the section of the file, reading each value as the
// settings file does with an empty default: at most 59 characters, a value with ";" cut before it
// and trimmed, and the empty text for a missing key or file (nothing is written back).
void LoadImage(const char* section, MemoryImage& image, const std::string& fileName);

// The entries a save writes, in order: "Name" = "Quorvel" in "Device", then one key per address
// with its text in the image. A text that would break the file's layout (a line break or a null
// character) gives nothing, and `badAddress` names its address.
std::optional<std::vector<profile::Entry>> ImageEntries(const char* section, const MemoryImage& image,
                                                        int& badAddress);

} // namespace quorvel
