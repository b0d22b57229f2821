// The flash and RAM image files: loading arbitrary files into a memory image, and saving one.
// Input: the kind (even: flash, odd: RAM), whether to type over one cell before saving, that
// cell's address and text (a length byte and its bytes), then the file's content.

#include "Check.h"
#include "FuzzInput.h"
#include "ScratchFiles.h"
#include "images/ImageLayout.h"
#include "link/ChipMap.h"
#include "platform/Profile.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

using namespace quorvel;
using fuzz::Check;

struct ImageKind {
    const char* section;
    int first;
    int last;
};

constexpr ImageKind Flash{FlashImageSection, ChipAddress::FlashPage1, ChipAddress::FlashLast};
constexpr ImageKind Ram{RamImageSection, ChipAddress::RamFirst, ChipAddress::RamLast};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const ImageKind& kind = input.Flag() ? Ram : Flash;
    const bool typeOver = input.Flag();
    const int typedAddress = kind.first + input.Below(kind.last - kind.first + 1);
    const std::string typed = input.Text();
    const std::string content = input.Rest();

    MemoryImage image(kind.first, kind.last);
    LoadImage(kind.section, image, fuzz::WriteScratchFile("image.ini", content));
    for (int address = kind.first; address <= kind.last; ++address) {
        const std::string& text = image.Text(address);
        Check(text.size() <= 59, "a cell holds at most 59 characters of its value");
        Check(text.find(';') == std::string::npos, "a remark after ';' is not loaded");
    }

    if (typeOver)
        image.SetText(typedAddress, typed);
    int badAddress = -1;
    const auto entries = ImageEntries(kind.section, image, badAddress);
    if (!entries) {
        // A value may hold a null character, which loads but cannot be written back.
        Check(badAddress >= kind.first && badAddress <= kind.last &&
                  !profile::IsSafeValue(image.Text(badAddress)),
              "only a cell that would break the file's layout stops a save, and it is named");
        return 0;
    }
    Check(entries->size() == static_cast<std::size_t>(kind.last - kind.first + 2),
          "a save writes the device name and one key per address");

    // A loaded image saved and loaded again keeps every cell whose text reads back as written.
    const std::string saved = fuzz::ScratchPath("saved.ini");
    std::remove(saved.c_str());
    Check(profile::WriteStrings(*entries, saved).Ok(), "a new image file can be written");
    MemoryImage reloaded(kind.first, kind.last);
    LoadImage(kind.section, reloaded, saved);
    for (int address = kind.first; address <= kind.last; ++address) {
        const std::string& text = image.Text(address);
        if (profile::ValueReadsBack(text) && text.size() <= 59 && text.find(';') == std::string::npos)
            Check(reloaded.Text(address) == text, "a saved cell loads back unchanged");
    }
    return 0;
}
