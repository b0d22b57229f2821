#include "images/ImageFileCommands.h"

#include "images/ImageLayout.h"
#include "link/Communication.h"
#include "platform/BlankText.h"
#include "platform/FileChoice.h"
#include "platform/Profile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {
namespace {

constexpr char FileFilter[] = "Flash/Ram Files (*.txt)|*.txt|All Files (*.*)|*.*";
constexpr char InitialName[] = "*.TXT";
constexpr char DefaultExtension[] = "*.TXT";
constexpr char FileErrorTitle[] = "Quorvel File Error";
constexpr char FileDoesNotExist[] = "File Does Not Exist";

// An image is a few kilobytes; a far larger file (a wrong pick in the dialog) is refused rather
// than read into memory whole.
constexpr off_t MaxImageFileBytes = off_t{16} << 20;

FileDialogRequest Request(FileDialogRequest::Kind kind, const char* title) {
    FileDialogRequest request;
    request.kind = kind;
    request.title = title;
    request.filter = FileFilter;
    request.initialName = InitialName;
    request.defaultExtension = DefaultExtension;
    request.pathMustExist = true;
    return request;
}

bool IsOrdinaryFile(const std::string& name) {
    struct stat status {};
    return ::stat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool Exists(const std::string& name) {
    struct stat status {};
    return ::stat(name.c_str(), &status) == 0;
}

// 0 when the file can be read as an image, otherwise the errno that says why not. Without this
// check an unreadable file would load as an empty image and wipe the grid without a word.
int CheckReadable(const std::string& name) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno;
    struct stat status {};
    int error = 0;
    if (::fstat(fd, &status) != 0)
        error = errno;
    else if (status.st_size > MaxImageFileBytes)
        error = EFBIG;
    ::close(fd);
    return error;
}

} // namespace

ImageFileCommands::ImageFileCommands(Dialogs& dialogs, ChipOwner& chipOwner, FlashEditor& flash,
                                     RamEditor& ram, std::string applicationTitle,
                                     std::function<void(bool busy)> setBusyPointer)
    : m_dialogs(dialogs), m_chipOwner(chipOwner), m_flash(flash), m_ram(ram),
      m_applicationTitle(std::move(applicationTitle)), m_setBusyPointer(std::move(setBusyPointer)) {}

void ImageFileCommands::OpenFlashFile() {
    if (OpenImage(FlashImageSection, m_flash.Image(), {"Open Flash File", "Error Opening Flash File: "}))
        m_flash.EnableWriteFlash();
}

void ImageFileCommands::SaveFlashFile() {
    if (SaveImage(FlashImageSection, m_flash.Image(), {"Store Flash File", "Error Saving Flash File: "}))
        m_flash.EnableWriteFlash();
}

void ImageFileCommands::OpenRamFile() {
    if (OpenImage(RamImageSection, m_ram.Image(), {"Open Ram File", "Error Opening Ram File: "}))
        m_ram.EnableAfterImageOpened();
}

void ImageFileCommands::SaveRamFile() {
    SaveImage(RamImageSection, m_ram.Image(), {"Store Ram File", "Error Saving Ram File: "});
}

void ImageFileCommands::SetBusy(bool busy) {
    if (m_setBusyPointer)
        m_setBusyPointer(busy);
}

void ImageFileCommands::ShowFileError(const char* prefix, const std::string& description) {
    m_dialogs.MessageBox(prefix + description, FileErrorTitle, MessageButtons::Ok, MessageIcon::Exclamation);
}

// Opening the File menu stopped the polling timer; the file commands never need the chip, so they
// let polling go on at once.
bool ImageFileCommands::OpenImage(const char* section, MemoryImage& image, const Texts& texts) {
    m_chipOwner.RestartPollingIfScanning();
    const std::optional<std::string> chosen =
        m_dialogs.FileDialog(Request(FileDialogRequest::Kind::Open, texts.dialogTitle));
    if (!chosen)
        return false;
    const std::string& name = *chosen;
    if (IsBlankText(name) || !IsOrdinaryFile(name)) {
        m_dialogs.MessageBox(FileDoesNotExist, m_applicationTitle);
        return false;
    }
    if (const int error = CheckReadable(name); error != 0) {
        ShowFileError(texts.errorPrefix, std::strerror(error));
        return false;
    }
    SetBusy(true);
    LoadImage(section, image, name);
    SetBusy(false);
    return true;
}

// A name that exists in any form is asked about (a folder then fails to be written, with its
// message); after No the dialog starts afresh.
std::optional<std::string> ImageFileCommands::AskSaveName(const char* title) {
    return ChooseFileConfirmingOverwrite(
        m_dialogs, Request(FileDialogRequest::Kind::Save, title),
        [](const std::string& name) { return !name.empty() && Exists(name); }, false);
}

// The image is merged into the file (its other sections and lines stay) as one change: the whole
// new content is composed first and then replaces the file at once, so a failure (a read-only
// file, a folder without permission, a full disk) leaves the old file exactly as it was, and is
// reported rather than passed over.
bool ImageFileCommands::SaveImage(const char* section, const MemoryImage& image, const Texts& texts) {
    m_chipOwner.RestartPollingIfScanning();
    const std::optional<std::string> name = AskSaveName(texts.dialogTitle);
    if (!name)
        return false;
    SetBusy(true);
    int badAddress = -1;
    const std::optional<std::vector<profile::Entry>> entries = ImageEntries(section, image, badAddress);
    Result result;
    if (!entries) {
        result.number = EILSEQ;
        result.description = "The cell for address " + HexByte(badAddress) +
                             " holds a line break or a null character, which an image file cannot store";
    } else {
        result = profile::WriteStrings(*entries, *name);
    }
    SetBusy(false);
    if (!result.Ok()) {
        ShowFileError(texts.errorPrefix, result.description);
        return false;
    }
    return true;
}

} // namespace quorvel
