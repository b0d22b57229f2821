#pragma once

#include "editors/ProgrammingOutcome.h"

#include <array>

namespace quorvel {

namespace RamCommand {
constexpr int RamBytes = 32;
} // namespace RamCommand

// RAM bytes are written at their own addresses; each command reads back what it wrote and compares.
// A write without a valid reply ends the command before its next exchange.

// One byte, then one read of it.
WriteOutcome WriteRamByte(Communication& link, int address, int value);
// The 32 bytes from address 0 on, then 32 reads. `beforeByte` runs before each write.
WriteOutcome WriteRamBlock(Communication& link, const std::array<int, RamCommand::RamBytes>& values,
                           const ByteHook& beforeByte = {});

// The chip copies a whole page at once; flash page 0 has no address of its own, so these are
// checked only by their replies. Reading the RAM after the copy into it is the caller's part.
WriteOutcome CopyFlashPage0ToRam(Communication& link);
WriteOutcome CopyRamToFlashPage0(Communication& link);

} // namespace quorvel
