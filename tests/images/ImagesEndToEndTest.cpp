// Save an image of the chip, program other data, then load the image and program it back, all
// against quorvel-sim on a real pseudo-terminal.
#include "ImageFixture.h"
#include "support/SimBoardLink.h"

namespace quorvel::test {
namespace {

class ImagesEndToEnd : public ::testing::Test, public SimBoardLink {
protected:
    ImagesEndToEnd() : SimBoardLink(0.05f) {
        EndExchangesOnTheirReply();
        scan.target = &polling;
        flash.InitFlashGrid();
        ram.InitRamGrid();
    }

    // Reads straight from the chip through the link, in ReadByteRange's text form, without going
    // through the grids.
    std::string ChipBytes(int start, int count) {
        std::string text;
        link.ReadByteRange(start, count, text);
        return text;
    }
    QPushButton* Button(QWidget& panel, const char* name) {
        return panel.findChild<QPushButton*>(QString::fromLatin1(name));
    }

    FakePolling polling{runtime, dialogs, values};
    QWidget picFlash;
    QWidget picRam;
    EditorServices services{runtime, link, dialogs, polling.owner, polling, "Quorvel Monitor"};
    FlashEditor flash{services, &picFlash, Twips(96.0)};
    RamEditor ram{services, &picRam, Twips(96.0)};
    // This ImageFileCommands is given no busy callback.
    ImageFileCommands images{dialogs, polling.owner, flash, ram, "Quorvel Monitor", nullptr};
    QTemporaryDir folder;
};

TEST_F(ImagesEndToEnd, SavedImagesLoadAndProgramTheChipBackToWhatItWas) {
    ASSERT_TRUE(sim.Running());
    ASSERT_TRUE(values.CommOk);
    const std::string path = folder.filePath(QStringLiteral("chip.txt")).toStdString();

    // Both grids are filled from the simulated chip and then saved to one file; the second save
    // finds the file there and gets Yes.
    Button(picFlash, "cmdReadFlash")->click();
    ram.ReadRam();
    dialogs.QueueFile(path);
    images.SaveFlashFile();
    dialogs.QueueFile(path);
    dialogs.QueueAnswer(MessageResult::Yes);
    images.SaveRamFile();
    // The grids were just read from the chip: they are what it held, in ReadByteRange's form.
    std::string flashBefore;
    // Rebuilds the text ReadByteRange gives for the same bytes: each cell followed by a tab,
    // except for a carriage return after the 16th byte.
    for (int address = 0x20; address <= 0x5F; ++address)
        flashBefore +=
            flash.CellText(FlashRow(address), FlashColumn(address)) + (address == 0x2F ? "\r" : "\t");
    std::string ramBefore;
    for (int address = 0x00; address <= 0x1F; ++address)
        ramBefore += ram.CellText(RamRow(address), RamColumn(address)) + (address == 0x0F ? "\r" : "\t");

    // Other data into both pages and the RAM.
    for (int address = 0x20; address <= 0x5F; ++address)
        flash.SetCellText(FlashRow(address), FlashColumn(address), HexByte(~address & 0xFF));
    for (int address = 0x00; address <= 0x1F; ++address)
        ram.SetCellText(RamRow(address), RamColumn(address), HexByte(~address & 0xFF));
    flash.EnableWriteFlash();
    Button(picFlash, "cmdWriteAllFlash")->click();
    Button(picRam, "cmdWriteAllRam")->click();
    // Each byte takes three characters, so offset 30*3 is address 0x20+30 = 0x3E and six
    // characters cover 0x3E-0x3F, with the RAM check doing the same at 0x1C; both confirm that the
    // new data reached the chip before the images restore it.
    ASSERT_NE(ChipBytes(0x3E, 2), flashBefore.substr(30 * 3, 6));
    ASSERT_NE(ChipBytes(0x1C, 2), ramBefore.substr(28 * 3, 6));

    dialogs.QueueFile(path);
    // Loading each image and clicking its write button must put back exactly the bytes read at the
    // start.
    images.OpenFlashFile();
    Button(picFlash, "cmdWriteAllFlash")->click();
    dialogs.QueueFile(path);
    images.OpenRamFile();
    Button(picRam, "cmdWriteAllRam")->click();
    EXPECT_EQ(ChipBytes(0x20, 64), flashBefore);
    EXPECT_EQ(ChipBytes(0x00, 32), ramBefore);
    EXPECT_EQ(dialogs.Messages().size(), 1u) << "only the overwrite question";
}

} // namespace
} // namespace quorvel::test
