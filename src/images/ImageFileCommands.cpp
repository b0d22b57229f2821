// Provisional: the image files land with their own change; this keeps the shell buildable.
#include "images/ImageFileCommands.h"

namespace quorvel {

ImageFileCommands::ImageFileCommands(Dialogs& dialogs, PollingControl& polling, FlashEditor& flash, RamEditor& ram,
                                     std::string applicationTitle, std::function<void(bool busy)> setBusyPointer)
    : m_dialogs(dialogs), m_polling(polling), m_flash(flash), m_ram(ram),
      m_applicationTitle(std::move(applicationTitle)), m_setBusyPointer(std::move(setBusyPointer)) {}

void ImageFileCommands::OpenFlashFile() {}
void ImageFileCommands::SaveFlashFile() {}
void ImageFileCommands::OpenRamFile() {}
void ImageFileCommands::SaveRamFile() {}

} // namespace quorvel
