#include "editors/MemoryImage.h"

#include "EditorFixture.h"
#include "editors/HexByteText.h"

namespace quorvel::test {
namespace {

TEST(MemoryImageTest, KeepsEachTextAsGivenAndReadsTheByteItStandsFor) {
    struct Case {
        const char* text;
        int byte;
    };
    // Texts only an image file puts there sit beside the ones the editors and chip reads write.
    const Case cases[] = {{"", 0},     {"a", 0x0A},  {"0f", 0x0F}, {"5A", 0x5A}, {"FF", 0xFF},
                          {"??", 999}, {"1AB", 999}, {" 7", 999},  {"7;x", 999}, {"Quorvel", 999}};
    MemoryImage image(0x20, 0x5F);
    for (const Case& c : cases) {
        image.SetText(0x3C, c.text);
        EXPECT_EQ(image.Text(0x3C), c.text);
        EXPECT_EQ(image.Byte(0x3C), c.byte) << '"' << c.text << '"';
    }
}

TEST(MemoryImageTest, ReportsOnlyAddressesWhoseTextChanged) {
    MemoryImage image(0x00, 0x1F);
    std::vector<int> changed;
    image.SetOnChange([&](int address) { changed.push_back(address); });

    image.SetByte(0x1F, 0x0A);
    image.SetText(0x1F, "0A"); // the same text again
    image.SetText(0x00, "");   // as it starts
    EXPECT_EQ(changed, std::vector<int>{0x1F});
    EXPECT_EQ(image.Text(0x1F), "0A");

    changed.clear();
    image.SetRead(MemoryBytes{0x1E, {0x5A, std::nullopt}});
    EXPECT_EQ(changed, (std::vector<int>{0x1E, 0x1F}));
    EXPECT_EQ(image.Text(0x1E), "5A");
    EXPECT_EQ(image.Text(0x1F), "??") << "a failed read is no byte";
    EXPECT_EQ(image.Byte(0x1F), InvalidHexByte);
}

using MemoryImageEditorTest = EditorFixture;

TEST_F(MemoryImageEditorTest, GridsShowTheImageAndEditsLandInIt) {
    flash.Image().SetText(0x4B, "c3");
    ram.Image().SetText(0x11, "1AB");
    EXPECT_EQ(flash.CellText(3, 3 + 0xB), "c3");
    EXPECT_EQ(Ggg()->item(3, 3 + 0xB)->text(), "c3");
    EXPECT_EQ(ram.CellText(2, 1 + 0x1), "1AB");

    ram.SetCellText(1, 1 + 0xE, "x");
    EXPECT_EQ(ram.Image().Text(0x0E), "x");
    ram.SetCellText(1, 0, "label"); // a row label is no byte of the image
    EXPECT_EQ(ram.CellText(1, 0), "label");
    EXPECT_EQ(ram.Image().Text(0x00), "");

    // A byte typed over a cell and programmed is the image's byte; the read-back keeps it there.
    ClickCell(Ggg(), 1, 3 + 0x2);
    TypeAndEnter(FlashEditorBox(), "e7");
    EXPECT_EQ(memory[0x22], 0xE7);
    EXPECT_EQ(flash.Image().Text(0x22), "E7");
    EXPECT_EQ(flash.Image().Text(0x23), MemoryHex(0x23)) << "the page was read before programming";

    FlashButton("cmdReadFlash")->click();
    RamButton("cmdReadRam")->click();
    for (int address = 0x20; address <= 0x5F; ++address)
        ASSERT_EQ(flash.Image().Text(address), MemoryHex(address)) << address;
    for (int address = 0x00; address <= 0x1F; ++address)
        ASSERT_EQ(ram.Image().Text(address), MemoryHex(address)) << address;
}

} // namespace
} // namespace quorvel::test
