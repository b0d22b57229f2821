#pragma once

#include "ChipMemory.h"

#include <string>

namespace quorvel::sim {

enum class StateLoad { Loaded, Missing, Invalid };

// The chip's flash pages and RAM kept between runs, as text: one line per page, a name and 32 hex bytes.
// Lines starting with '#' and blank lines are ignored; pages the file leaves out keep what memory had.
// An unreadable or malformed file changes nothing and says why in error; so does a name that leads
// to anything but a regular file (a device, a FIFO, a folder), which is refused without opening it.
StateLoad LoadState(const std::string& path, ChipMemory& memory, std::string& error);

// Writes next to the target and renames over it, so a board killed mid-write never leaves half a file.
// A name that leads to anything but a regular file is refused and left as it is.
bool SaveState(const std::string& path, const ChipMemory& memory, std::string& error);

} // namespace quorvel::sim
