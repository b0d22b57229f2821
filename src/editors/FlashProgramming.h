#pragma once

#include "editors/ProgrammingOutcome.h"

#include <array>
#include <span>

namespace quorvel {

// The chip programs flash one byte at a time through three registers: the page command opens a
// page, then each byte goes as its address into the flash address register, its value into the
// flash data register and the program command into the control register.
namespace FlashCommand {
constexpr int PageBytes = 32;
} // namespace FlashCommand

struct FlashPageImage {
    int page = 1; // 1 or 2
    std::array<int, FlashCommand::PageBytes> values{};
};

// Programs the pages in the order given: the page command, the 32 bytes, then 32 reads of the page
// to compare it with what was meant. The first write without a valid reply ends the command there,
// before its next write; that page from the byte in hand on, and every later page, may not hold the
// new values. A page whose read-back had a failed read also ends the command before the next page.
// `beforeByte` runs before the frames of each byte.
WriteOutcome ProgramFlashPages(Communication& link, std::span<const FlashPageImage> pages,
                               const ByteHook& beforeByte = {});

} // namespace quorvel
