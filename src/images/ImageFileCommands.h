/*
 * File menu commands that open and save the flash and RAM grids as image files: each asks Dialogs
 * for a name, loads or saves the editor's MemoryImage under its own section, and shows failures in
 * a message box. Both paths first let ChipOwner restart polling.
 */
#pragma once

#include "editors/FlashEditor.h"
#include "editors/MemoryImage.h"
#include "editors/RamEditor.h"
#include "link/ChipOwner.h"
#include "platform/Dialogs.h"

#include <functional>
#include <optional>
#include <string>

namespace quorvel {

// The four File menu commands that keep the flash and RAM grids in image files.
class ImageFileCommands {
public:
    ImageFileCommands(Dialogs& dialogs, ChipOwner& chipOwner, FlashEditor& flash, RamEditor& ram,
                      std::string applicationTitle, std::function<void(bool busy)> setBusyPointer);

    void OpenFlashFile();
    void SaveFlashFile();
    void OpenRamFile();
    void SaveRamFile();

private:
    // The dialog's title, and the text put before an error's description in the message box.
    struct Texts {
        const char* dialogTitle;
        const char* errorPrefix;
    };

    bool OpenImage(const char* section, MemoryImage& image, const Texts& texts);
    bool SaveImage(const char* section, const MemoryImage& image, const Texts& texts);
    std::optional<std::string> AskSaveName(const char* title);
    void ShowFileError(const char* prefix, const std::string& description);
    void SetBusy(bool busy);

    Dialogs& m_dialogs;
    ChipOwner& m_chipOwner;
    FlashEditor& m_flash;
    RamEditor& m_ram;
    std::string m_applicationTitle;
    std::function<void(bool)> m_setBusyPointer;
};

} // namespace quorvel
