/*
 * Runs the image file save and open commands against operating-system failures: a read-only file,
 * an unwritable folder, a file size limit reached mid-write, an unreadable file and an oversized
 * file. It also covers cell text that would break the file layout. Each case expects one file
 * error dialog with a fixed title, an OK button, the exclamation icon and the system error text.
 * The file on disk, the folder contents and the grid must stay as they were.
 */
#include "ImageFixture.h"

#include <QDir>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::test {
namespace {

using ImageFileFailureTest = ImageFixture;

// Runs `action` without the rights that let root read and write anywhere, so that permissions
// mean the same in a test run as root as for a user. Everything touched must be reachable by
// others: the test folder is opened up for that first.
template <typename Action> void AsUnprivilegedUser(const QTemporaryDir& folder, Action action) {
    ::chmod(folder.path().toLocal8Bit().constData(), 0755);
    // A non-root run already meets permissions, so the action runs directly.
    if (::geteuid() != 0) {
        action();
        return;
    }
    // As root, the effective user is switched to the unprivileged id 65534 for the action and
    // switched back to 0 afterwards.
    ASSERT_EQ(::seteuid(65534), 0);
    action();
    ASSERT_EQ(::seteuid(0), 0);
}

void ExpectFileError(const ScriptedDialogs::Message& message, const std::string& text) {
    EXPECT_EQ(message.text, text);
    EXPECT_EQ(message.title, "Quorvel File Error");
    EXPECT_EQ(message.buttons, MessageButtons::Ok);
    EXPECT_EQ(message.icon, MessageIcon::Exclamation);
}

// The overwrite question is answered Yes, so the failure comes from the write itself. The file
// keeps its content and its 0444 mode, and the write button stays off because nothing was saved.
TEST_F(ImageFileFailureTest, ReadOnlyFileIsReportedAndLeftUntouched) {
    const std::string path = PathOf("readonly.txt");
    WriteBytes(path, Fixture("ram-image.txt"));
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    FillFlash(FlashPattern);
    dialogs.QueueFile(path);
    dialogs.QueueAnswer(MessageResult::Yes);
    images.SaveFlashFile();

    ASSERT_EQ(dialogs.Messages().size(), 2u) << "the overwrite question, then the error";
    ExpectFileError(dialogs.Messages()[1], "Error Saving Flash File: " + std::string(std::strerror(EACCES)));
    EXPECT_EQ(ReadBytes(path), Fixture("ram-image.txt"));
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0444u);
    EXPECT_FALSE(WriteFlashEnabled()) << "nothing was saved";
    EXPECT_EQ(busyCalls, (std::vector<bool>{true, false})) << "the pointer is restored after a failure";
}

// The 0555 folder refuses new files for any user but root, so the save runs unprivileged. The
// folder staying empty shows that no partial file was created.
TEST_F(ImageFileFailureTest, FolderWithoutWritePermissionIsReported) {
    const QString locked = folder.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(locked));
    ASSERT_EQ(::chmod(locked.toLocal8Bit().constData(), 0555), 0);
    const std::string path = (locked + QStringLiteral("/ram.txt")).toStdString();
    FillRam(RamPattern);
    dialogs.QueueFile(path);
    AsUnprivilegedUser(folder, [&] { images.SaveRamFile(); });
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    ExpectFileError(dialogs.Messages()[0], "Error Saving Ram File: " + std::string(std::strerror(EACCES)));
    EXPECT_TRUE(QDir(locked).isEmpty());
}

// The old file must survive a write that fails part way. The new content is expected to go
// somewhere other than the target, and nothing may be left beside it.
TEST_F(ImageFileFailureTest, AFullDiskLeavesTheOldImageWholeAndNoTemporaryFileBehind) {
    const std::string path = PathOf("image.txt");
    WriteBytes(path, Fixture("flash-and-ram-image.txt"));
    FillFlash([](int address) { return HexByte(address); });

    // The file size limit makes the disk "full" part way through writing the new content.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Ignoring SIGXFSZ makes the write past the limit fail with EFBIG instead of ending the
    // process. The limit and the handler are restored right after the save.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 512;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    dialogs.QueueFile(path);
    dialogs.QueueAnswer(MessageResult::Yes);
    images.SaveFlashFile();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_EQ(dialogs.Messages().size(), 2u);
    ExpectFileError(dialogs.Messages()[1], "Error Saving Flash File: " + std::string(std::strerror(EFBIG)));
    EXPECT_EQ(ReadBytes(path), Fixture("flash-and-ram-image.txt"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("image.txt")});
}

// A text with a line break and a section header, or with a NUL, would change the file's structure.
// The save is refused with a message naming address 33, and the old file stays intact.
TEST_F(ImageFileFailureTest, CellTextThatWouldBreakTheLayoutRefusesTheSave) {
    const std::string path = PathOf("image.txt");
    WriteBytes(path, Fixture("flash-image.txt"));
    FillFlash(FlashPattern);
    for (const std::string& text : {std::string("01\r\n[Ram Data]\r\n0=FF"), std::string("A\0B", 3)}) {
        flash.SetCellText(FlashRow(0x33), FlashColumn(0x33), text);
        dialogs.Clear();
        dialogs.QueueFile(path);
        dialogs.QueueAnswer(MessageResult::Yes);
        images.SaveFlashFile();
        ASSERT_EQ(dialogs.Messages().size(), 2u);
        EXPECT_EQ(dialogs.Messages()[1].title, "Quorvel File Error");
        EXPECT_EQ(
            dialogs.Messages()[1].text.rfind("Error Saving Flash File: The cell for address 33 holds", 0), 0u)
            << dialogs.Messages()[1].text;
        EXPECT_EQ(ReadBytes(path), Fixture("flash-image.txt"));
    }
}

TEST_F(ImageFileFailureTest, UnreadableOrHugeFilesAreReportedAndTheGridKept) {
    const std::string unreadable = PathOf("unreadable.txt");
    WriteBytes(unreadable, Fixture("ram-image.txt"));
    // Mode 0000 makes the file unreadable to anyone but root, so it is opened unprivileged. The
    // grid keeps its "#" texts.
    ASSERT_EQ(::chmod(unreadable.c_str(), 0000), 0);
    FillRam([](int) { return "#"; });
    dialogs.QueueFile(unreadable);
    AsUnprivilegedUser(folder, [&] { images.OpenRamFile(); });
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    ExpectFileError(dialogs.Messages()[0], "Error Opening Ram File: " + std::string(std::strerror(EACCES)));
    EXPECT_EQ(RamCell(0x05), "#");
    EXPECT_FALSE(WriteRamEnabled());

    // Far beyond any image: a wrong pick in the dialog is not read into memory.
    const std::string huge = PathOf("huge.txt");
    WriteBytes(huge, "[Flash Data]\r\n20=01\r\n");
    // Truncating to 17 MB makes a large file without writing its bytes. The open refuses it with
    // EFBIG before reading it into the grid.
    ASSERT_EQ(::truncate(huge.c_str(), off_t{17} << 20), 0);
    FillFlash([](int) { return "#"; });
    dialogs.Clear();
    dialogs.QueueFile(huge);
    images.OpenFlashFile();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    ExpectFileError(dialogs.Messages()[0], "Error Opening Flash File: " + std::string(std::strerror(EFBIG)));
    EXPECT_EQ(FlashCell(0x20), "#");
    EXPECT_FALSE(WriteFlashEnabled());
}

} // namespace
} // namespace quorvel::test
