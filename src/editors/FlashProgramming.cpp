/*
 * Programs flash pages over the link one byte at a time. For each page it sends the open-page
 * command, then for each byte the address, the value and the program command; afterwards it reads
 * the page back and compares it. A write that gets no answer stops the run through StopAt, which
 * is given the step that failed and the addresses from there to the end of the last page.
 * beforeByte runs before each byte's writes.
 */
#include "editors/FlashProgramming.h"

namespace quorvel {

WriteOutcome ProgramFlashPages(Communication& link, std::span<const FlashPageImage> pages,
                               const ByteHook& beforeByte) {
    using namespace FlashCommand;
    WriteOutcome outcome;
    if (pages.empty())
        return outcome;
    // With pages 1 and 2 this is 3 * PageBytes - 1, the last byte of page 2.
    const int lastAddress = pages.back().page * PageBytes + PageBytes - 1;

    for (const FlashPageImage& image : pages) {
        const int start = image.page * PageBytes;
        if (!Answered(link.WriteByte(ChipAddress::Control, ControlCommand::OpenPage + image.page))) {
            StopAt(outcome, "the page command for page " + std::to_string(image.page), start, lastAddress);
            return outcome;
        }
        for (int offset = 0; offset < PageBytes; ++offset) {
            const int address = start + offset;
            if (beforeByte)
                beforeByte(address);
            const int value = image.values[static_cast<std::size_t>(offset)];
            // The && stops at the first write without an answer, so the rest of that byte's writes
            // are never sent.
            const bool answered = Answered(link.WriteByte(ChipAddress::FlashAddress, address)) &&
                                  Answered(link.WriteByte(ChipAddress::FlashData, value)) &&
                                  Answered(link.WriteByte(ChipAddress::Control, ControlCommand::ProgramByte));
            if (!answered) {
                StopAt(outcome, "the write for address " + HexByte(address), address, lastAddress);
                return outcome;
            }
        }
        ReadBackAndCompare(link, start, std::vector<int>(image.values.begin(), image.values.end()), outcome);
        // A read-back that fails on the last page does not stop the run, since no page follows it.
        if (!outcome.readBack.back().Complete() && &image != &pages.back()) {
            // The link failed while reading: the next page would be programmed blind.
            const int next = start + PageBytes;
            StopAt(outcome, "reading page " + std::to_string(image.page) + " back", next, lastAddress);
            return outcome;
        }
    }
    return outcome;
}

} // namespace quorvel
