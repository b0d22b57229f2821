/*
 * Exercises ImageFileCommands through ImageFixture: saving the flash and RAM grids to text image
 * files, opening them back into the grids, and the dialogs, buttons, busy callbacks and polling
 * around each command. The last test covers LoadImage and ImageEntries on a MemoryImage with no
 * editor. Each test queues its file names and answers in the scripted dialogs before calling a
 * command, and the command takes them in the order it asks. Written files are compared byte for
 * byte, either with fixtures or with a file built through profile::WriteString. The recorded
 * requests and messages then show what each command asked.
 */
#include "ImageFixture.h"
#include "images/ImageLayout.h"
#include "platform/Profile.h"

namespace quorvel::test {
namespace {

using ImageFileTest = ImageFixture;

// Every image dialog shares the filter, initial name, default extension and must-exist flag, so
// only the kind and title tell the four commands apart.
void ExpectImageDialog(const FileDialogRequest& request, FileDialogRequest::Kind kind, const char* title) {
    EXPECT_EQ(request.kind, kind);
    EXPECT_EQ(request.title, title);
    EXPECT_EQ(request.filter, "Flash/Ram Files (*.txt)|*.txt|All Files (*.*)|*.*");
    EXPECT_EQ(request.initialName, "*.TXT");
    EXPECT_EQ(request.defaultExtension, "*.TXT");
    EXPECT_TRUE(request.pathMustExist);
}

TEST_F(ImageFileTest, NewFlashAndRamImagesAreWrittenByteForByte) {
    FillFlash(FlashPattern);
    FillRam(RamPattern);
    // Each queued file answers the next file dialog; neither path exists yet, so neither save asks
    // about overwriting.
    dialogs.QueueFile(PathOf("flash.txt"));
    images.SaveFlashFile();
    dialogs.QueueFile(PathOf("ram.txt"));
    images.SaveRamFile();

    EXPECT_EQ(ReadBytes(PathOf("flash.txt")), Fixture("flash-image.txt"));
    EXPECT_EQ(ReadBytes(PathOf("ram.txt")), Fixture("ram-image.txt"));
    ASSERT_EQ(dialogs.FileRequests().size(), 2u);
    ExpectImageDialog(dialogs.FileRequests()[0], FileDialogRequest::Kind::Save, "Store Flash File");
    ExpectImageDialog(dialogs.FileRequests()[1], FileDialogRequest::Kind::Save, "Store Ram File");
    EXPECT_TRUE(dialogs.Messages().empty()) << "new files raise no question";
    // Each save reports busy once before writing and once after, so two saves give two true/false
    // pairs in order.
    EXPECT_EQ(busyCalls, (std::vector<bool>{true, false, true, false}));
    EXPECT_TRUE(WriteFlashEnabled()) << "saving a flash image enables Write Flash";
    EXPECT_FALSE(WriteRamEnabled()) << "saving a RAM image leaves Write Grid to RAM as it was";
    EXPECT_TRUE(sent.empty()) << "images never touch the chip";
}

TEST_F(ImageFileTest, AnOpenedImageTheChipDoesNotTakeIsReportedByWriteFlash) {
    WriteBytes(PathOf("flash.txt"), Fixture("flash-image.txt"));
    dialogs.QueueFile(PathOf("flash.txt"));
    images.OpenFlashFile();
    // The simulated chip now keeps its own value at 0x30 whatever is written there; held records
    // that value so the mismatch report can be checked against it.
    chip->ignored = {0x30};
    const std::string held = MemoryHex(0x30);
    // Clears what was recorded so far, so Writes() counts only the traffic of the Write Flash
    // click.
    ClearRecord();

    FlashButton("cmdWriteAllFlash")->click();

    EXPECT_EQ(Writes().size(), 194u);
    for (int address = 0x20; address <= 0x5F; ++address)
        EXPECT_EQ(FlashCell(address), address == 0x30 ? held : FlashPattern(address)) << address;
    // The single message names the address as unpadded hex, so 0x30 reads address 30, followed by
    // the written and the held bytes.
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_NE(
        dialogs.Messages()[0].text.find("address 30: written " + FlashPattern(0x30) + ", chip holds " + held),
        std::string::npos)
        << dialogs.Messages()[0].text;
}

TEST_F(ImageFileTest, BothImagesMergeIntoOneFileAndEachLoadReadsItsOwnSection) {
    FillFlash(FlashPattern);
    FillRam(RamPattern);
    const std::string path = PathOf("both.txt");
    dialogs.QueueFile(path);
    images.SaveFlashFile();
    dialogs.QueueFile(path);
    // The file now exists from the flash save, so the RAM save asks to overwrite; Yes merges the
    // RAM section in and keeps the flash one, as flash-and-ram-image.txt shows.
    dialogs.QueueAnswer(MessageResult::Yes);
    images.SaveRamFile();

    EXPECT_EQ(ReadBytes(path), Fixture("flash-and-ram-image.txt"));
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    const auto& question = dialogs.Messages()[0];
    EXPECT_EQ(question.text, "File Exists, Overwrite?");
    EXPECT_EQ(question.title, "Overwrite File");
    EXPECT_EQ(question.buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(question.icon, MessageIcon::Exclamation);

    // Filling every cell with # first shows that each open replaces all 64 flash and all 32 RAM
    // cells.
    FillFlash([](int) { return "#"; });
    FillRam([](int) { return "#"; });
    // Clear drops the recorded requests and messages, so the counts below cover only the two
    // opens.
    dialogs.Clear();
    dialogs.QueueFile(path);
    images.OpenFlashFile();
    dialogs.QueueFile(path);
    images.OpenRamFile();
    for (int address = 0x20; address <= 0x5F; ++address)
        EXPECT_EQ(FlashCell(address), FlashPattern(address));
    for (int address = 0x00; address <= 0x1F; ++address)
        EXPECT_EQ(RamCell(address), RamPattern(address));
    ASSERT_EQ(dialogs.FileRequests().size(), 2u);
    ExpectImageDialog(dialogs.FileRequests()[0], FileDialogRequest::Kind::Open, "Open Flash File");
    ExpectImageDialog(dialogs.FileRequests()[1], FileDialogRequest::Kind::Open, "Open Ram File");
    // Opening a RAM image enables both Write Grid to RAM and the RAM-to-flash button.
    EXPECT_TRUE(WriteRamEnabled());
    EXPECT_TRUE(Ram2FlashEnabled());
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_TRUE(sent.empty());
}

TEST_F(ImageFileTest, UnreadFlashGridSavesEmptyValuesThatLoadAsEmptyCells) {
    dialogs.QueueFile(PathOf("unread.txt"));
    images.SaveFlashFile();
    // With nothing read, the flash cells are empty, and the save writes them as
    // flash-image-unread.txt holds them.
    EXPECT_EQ(ReadBytes(PathOf("unread.txt")), Fixture("flash-image-unread.txt"));

    FillFlash(FlashPattern);
    dialogs.QueueFile(PathOf("unread.txt"));
    // Loading those values over the pattern empties every cell again, so an empty value does not
    // leave the old text in place.
    images.OpenFlashFile();
    for (int address = 0x20; address <= 0x5F; ++address)
        EXPECT_EQ(FlashCell(address), "");
}

TEST_F(ImageFileTest, LoadsOnlyKeysWrittenTheWayImagesWriteThem) {
    // Zero-padded keys ("00") are not the keys of addresses 0x00-0x0F.
    const std::string padded = PathOf("padded.txt");
    // Keys are unpadded uppercase hex, as the oracle's %X shows: address 0x05 is key 5, so a file
    // holding 05 has no key for it, while 0x10-0x1F have two-digit keys either way and still load.
    WriteBytes(padded, Fixture("ram-image-padded-keys.txt"));
    FillRam([](int) { return "#"; });
    dialogs.QueueFile(padded);
    images.OpenRamFile();
    for (int address = 0x00; address <= 0x0F; ++address)
        EXPECT_EQ(RamCell(address), "") << address;
    for (int address = 0x10; address <= 0x1F; ++address)
        EXPECT_EQ(RamCell(address), RamPattern(address)) << address;

    // An image of the other kind loads as an empty grid, and its write button is enabled all the same.
    const std::string flashImage = PathOf("flash.txt");
    WriteBytes(flashImage, Fixture("flash-image.txt"));
    // Refilling with # shows that the wrong-kind load really clears each cell rather than skipping
    // it.
    FillRam([](int) { return "#"; });
    dialogs.QueueFile(flashImage);
    images.OpenRamFile();
    for (int address = 0x00; address <= 0x1F; ++address)
        EXPECT_EQ(RamCell(address), "") << address;
    EXPECT_TRUE(WriteRamEnabled());
    EXPECT_TRUE(Ram2FlashEnabled());

    const std::string ramImage = PathOf("ram.txt");
    WriteBytes(ramImage, Fixture("ram-image.txt"));
    FillFlash(FlashPattern);
    dialogs.QueueFile(ramImage);
    // The reverse case: a RAM image opened as flash empties all 64 flash cells and enables Write
    // Flash, and neither case raises a message.
    images.OpenFlashFile();
    for (int address = 0x20; address <= 0x5F; ++address)
        EXPECT_EQ(FlashCell(address), "") << address;
    EXPECT_TRUE(WriteFlashEnabled());
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(ImageFileTest, SaveMergesIntoAHandEditedFileKeepingEverythingElse) {
    // The file holds a comment line, sections before and after the data, a key with an inline
    // comment, a key that is no address, keys out of address order and no final line break.
    const std::string before = "; bench notes\r\n[Device]\r\nName=Other\r\nRev=3\r\n\r\n[Flash Data]\r\n"
                               "5F=00 ; last\r\n21=FF\r\nNote=keep\r\n[Other]\r\nx=1";
    const std::string path = PathOf("edited.txt");
    const std::string oracle = PathOf("oracle.txt");
    WriteBytes(path, before);
    // The oracle starts as the same bytes and then gets one profile::WriteString per key, the
    // Device name first and then each flash address in order.
    WriteBytes(oracle, before);
    FillFlash(FlashPattern);
    dialogs.QueueFile(path);
    dialogs.QueueAnswer(MessageResult::Yes);
    images.SaveFlashFile();

    // The same result as writing each key on its own, one after the other.
    profile::WriteString("Device", "Name", "Quorvel", oracle);
    for (int address = 0x20; address <= 0x5F; ++address) {
        char key[8];
        // Unpadded uppercase hex, so 0x2A becomes key 2A.
        std::snprintf(key, sizeof key, "%X", address);
        profile::WriteString("Flash Data", key, FlashPattern(address).c_str(), oracle);
    }
    const std::string after = ReadBytes(path);
    EXPECT_EQ(after, ReadBytes(oracle));
    for (const char* kept : {"; bench notes\r\n", "Rev=3\r\n\r\n", "Note=keep\r\n", "[Other]\r\nx=1"})
        EXPECT_NE(after.find(kept), std::string::npos) << kept;
    // 5F and 21 keep their places, and each new value replaces the old one together with its
    // inline comment.
    EXPECT_NE(after.find("5F=" + FlashPattern(0x5F) + "\r\n21=" + FlashPattern(0x21) + "\r\n"),
              std::string::npos)
        << "existing keys are replaced where they stand";
}

TEST_F(ImageFileTest, NoToTheOverwriteQuestionAsksForAnotherName) {
    const std::string first = PathOf("first.txt");
    const std::string second = PathOf("second.txt");
    WriteBytes(first, "old first");
    WriteBytes(second, "old second");
    FillRam(RamPattern);

    // No, No, then Cancel: nothing is written anywhere.
    for (const std::string& path : {first, second, first})
        dialogs.QueueFile(path);
    // Each No leads to another file dialog for a new name, and Cancel ends the save: three names,
    // three questions, and busy is never reported because nothing is written.
    dialogs.QueueAnswer(MessageResult::No);
    dialogs.QueueAnswer(MessageResult::No);
    dialogs.QueueAnswer(MessageResult::Cancel);
    images.SaveRamFile();
    EXPECT_EQ(dialogs.FileRequests().size(), 3u);
    EXPECT_EQ(dialogs.Messages().size(), 3u);
    EXPECT_EQ(ReadBytes(first), "old first");
    EXPECT_EQ(ReadBytes(second), "old second");
    EXPECT_TRUE(busyCalls.empty());

    // No, then a new name: saved there without another question.
    dialogs.Clear();
    dialogs.QueueFile(first);
    dialogs.QueueAnswer(MessageResult::No);
    // new.txt does not exist, so after one No the save goes through without a second question.
    dialogs.QueueFile(PathOf("new.txt"));
    images.SaveRamFile();
    EXPECT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(ReadBytes(PathOf("new.txt")), Fixture("ram-image.txt"));
    EXPECT_EQ(ReadBytes(first), "old first");
}

TEST_F(ImageFileTest, CancelledDialogsAndMissingFilesChangeNothing) {
    FillFlash(FlashPattern);
    images.OpenFlashFile(); // the dialog is cancelled
    // With no file queued the save dialog is cancelled too; neither command asks anything, Write
    // Flash stays disabled and the folder stays empty.
    images.SaveFlashFile();
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_EQ(dialogs.FileRequests().size(), 2u);
    EXPECT_FALSE(WriteFlashEnabled());
    EXPECT_TRUE(QDir(folder.path()).isEmpty());

    // A missing file, a blank name and a folder each get the same File Does Not Exist message,
    // titled with the name passed to ImageFileCommands.
    for (const std::string& name : {PathOf("missing.txt"), std::string("   "), folder.path().toStdString()}) {
        dialogs.Clear();
        dialogs.QueueFile(name);
        images.OpenRamFile();
        ASSERT_EQ(dialogs.Messages().size(), 1u) << name;
        EXPECT_EQ(dialogs.Messages()[0].text, "File Does Not Exist");
        EXPECT_EQ(dialogs.Messages()[0].title, "Quorvel Monitor");
        EXPECT_EQ(dialogs.Messages()[0].buttons, MessageButtons::Ok);
    }
    // The failed RAM opens leave the flash grid and the RAM write button as they were, and busy is
    // never reported.
    EXPECT_EQ(FlashCell(0x20), FlashPattern(0x20));
    EXPECT_FALSE(WriteRamEnabled());
    EXPECT_TRUE(busyCalls.empty());
}

TEST_F(ImageFileTest, EachCommandRestartsPollingWhenScanIsTicked) {
    using Command = void (ImageFileCommands::*)();
    for (Command command : {&ImageFileCommands::OpenFlashFile, &ImageFileCommands::SaveFlashFile,
                            &ImageFileCommands::OpenRamFile, &ImageFileCommands::SaveRamFile}) {
        for (bool scanTicked : {true, false}) {
            polling.checked = scanTicked;
            polling.PollingTimer().SetEnabled(false); // opening the menu stopped it
            (images.*command)();                      // the dialog is cancelled
            // Each command, even when its dialog is cancelled, leaves the timer running exactly
            // when Scan is ticked.
            EXPECT_EQ(polling.PollingTimer().Enabled(), scanTicked);
        }
    }
}

TEST(ImageLayoutTest, AFileLoadsIntoAnImageWithNoEditorAndItsEntriesWriteItBack) {
    // The fixture is read straight from the source tree, not from a temporary folder.
    const std::string file = std::string(QUORVEL_SOURCE_DIR) + "/tests/images/fixtures/ram-image.txt";
    MemoryImage ram(0x00, 0x1F);
    LoadImage(RamImageSection, ram, file);
    for (int address = 0x00; address <= 0x1F; ++address)
        EXPECT_EQ(ram.Text(address), RamPattern(address)) << address;

    int badAddress = -1;
    // ImageEntries gives one Device/Name entry and then one Ram Data entry per address, 1 + 32 =
    // 33, the last with key 1F; badAddress starts at -1.
    const std::optional<std::vector<profile::Entry>> entries = ImageEntries(RamImageSection, ram, badAddress);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 33u);
    EXPECT_EQ((*entries)[0].section + (*entries)[0].key + (*entries)[0].value, "DeviceNameQuorvel");
    EXPECT_EQ((*entries)[32].section + "|" + (*entries)[32].key + "|" + (*entries)[32].value,
              "Ram Data|1F|" + RamPattern(0x1F));

    // The file has no flash section: every address of a flash image loads empty.
    MemoryImage flash(0x20, 0x5F);
    // Cell 0x20 holds text before the load, so the check below shows that a missing section clears
    // cells rather than leaving them.
    flash.SetText(0x20, "5A");
    LoadImage(FlashImageSection, flash, file);
    for (int address = 0x20; address <= 0x5F; ++address)
        EXPECT_EQ(flash.Text(address), "") << address;
}

} // namespace
} // namespace quorvel::test
