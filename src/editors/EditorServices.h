#pragma once

#include "link/ChipOwner.h"
#include "link/Communication.h"
#include "link/PollingControl.h"
#include "platform/Dialogs.h"
#include "platform/Runtime.h"

#include <string>

namespace quorvel {

// What the flash and RAM editors need from the rest of the program.
struct EditorServices {
    Runtime& runtime;
    Communication& link;
    Dialogs& dialogs;
    // Every command of the editors runs through it: held back while a polling tick ends, refused
    // while another command holds the chip, with polling paused around it where it should be.
    ChipOwner& chipOwner;
    // "Scan", which reading the RAM unticks for the time of the read.
    PollingControl& polling;
    std::string applicationTitle;
};

} // namespace quorvel
