#include "images/ImageLayout.h"

#include "platform/BlankText.h"

#include <cstdio>

namespace quorvel {
namespace {

// The reading buffer of the classic profile call: 60 characters with the terminating one.
constexpr std::size_t ValueBufferSize = 60;

} // namespace

std::string ImageKey(int address) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(address));
    return text;
}

void LoadImage(const char* section, MemoryImage& image, const std::string& fileName) {
    std::vector<std::string> keys;
    for (int address = image.First(); address <= image.Last(); ++address)
        keys.push_back(ImageKey(address));
    // One reading of the file for all keys; each value is what the one-key reader gives.
    const std::vector<std::string> values = profile::GetStrings(section, keys, "", ValueBufferSize, fileName);
    for (int address = image.First(); address <= image.Last(); ++address)
        image.SetText(address, WithoutRemark(values[static_cast<std::size_t>(address - image.First())]));
}

std::optional<std::vector<profile::Entry>> ImageEntries(const char* section, const MemoryImage& image,
                                                        int& badAddress) {
    std::vector<profile::Entry> entries;
    entries.push_back({"Device", "Name", "Quorvel"});
    for (int address = image.First(); address <= image.Last(); ++address) {
        const std::string& text = image.Text(address);
        if (!profile::IsSafeValue(text)) {
            badAddress = address;
            return std::nullopt;
        }
        entries.push_back({section, ImageKey(address), text});
    }
    return entries;
}

} // namespace quorvel
