/*
 * Checks flash programming on the simulated chip through ordinary bus writes. A page command opens
 * a page, and then each byte is programmed by writing the flash address, the data and the program
 * command to control registers. Pages 1 and up can be read at their own addresses, while page 0 is
 * reached only by copying it to or from RAM. Plain writes to flash addresses, ignored write ranges
 * and the power-on contents are covered too. FlashGeneration must rise whenever flash is
 * programmed.
 */
#include "ChipMap.h"
#include "SimBus.h"

#include <gtest/gtest.h>

namespace quorvel::sim::test {
namespace {

constexpr std::uint8_t kProgram = ControlCommand::ProgramByte;

// The host's programming sequence: page command, then address / data / program for every byte.
void ProgramPage(SimBus& bus, int page, const MemoryPage& values) {
    // The page command is PageBase plus the page number, and later program commands must target an
    // address inside this page.
    bus.Write(Address::Control, static_cast<std::uint8_t>(ControlCommand::PageBase + page));
    for (int offset = 0; offset < MemoryPageBytes; ++offset) {
        // The address is absolute, page * MemoryPageBytes + offset, so page 0 uses the same
        // addresses as RAM.
        bus.Write(Address::FlashAddress, static_cast<std::uint8_t>(page * MemoryPageBytes + offset));
        bus.Write(Address::FlashData, values[offset]);
        bus.Write(Address::Control, kProgram);
    }
}

// Byte i is seed + 7 * i, wrapping modulo 256; seed 0x11 gives 0x11, 0x18, 0x1F and so on.
MemoryPage Pattern(std::uint8_t seed) {
    MemoryPage page{};
    for (int i = 0; i < MemoryPageBytes; ++i)
        page[i] = static_cast<std::uint8_t>(seed + 7 * i);
    return page;
}

// Reads MemoryPageBytes consecutive addresses starting at first, one read frame each.
MemoryPage ReadPage(SimBus& bus, std::uint8_t first) {
    MemoryPage page{};
    for (int i = 0; i < MemoryPageBytes; ++i)
        page[i] = bus.Read(static_cast<std::uint8_t>(first + i));
    return page;
}

class FlashPageProgramming : public ::testing::TestWithParam<int> {};

// For every page, programming must change only that page's flash. RAM must stay unchanged even for
// page 0, whose flash addresses overlap RAM.
TEST_P(FlashPageProgramming, SequenceProgramsOnlyThatPage) {
    const int page = GetParam();
    SimBus bus;
    const ChipMemory before = bus.chip.Memory();
    const std::uint64_t generation = bus.chip.FlashGeneration();

    ProgramPage(bus, page, Pattern(0x11));

    EXPECT_EQ(bus.chip.Memory().flash[page], Pattern(0x11));
    for (int other = 0; other < FlashPageCount; ++other) {
        if (other != page) {
            EXPECT_EQ(bus.chip.Memory().flash[other], before.flash[other]) << "page " << other;
        }
    }
    EXPECT_EQ(bus.chip.Memory().ram, before.ram) << "RAM changes only through the transfer";
    EXPECT_GT(bus.chip.FlashGeneration(), generation);

    if (page == 0) {
        // Page 0 has no address of its own: the host sees it by copying it into RAM.
        bus.Write(Address::Control, ControlCommand::FlashPage0ToRam);
        EXPECT_EQ(ReadPage(bus, Address::RamFirst), Pattern(0x11));
    } else {
        // Page N is read at N * MemoryPageBytes; page 1 starts at 0x20, as the next tests show.
        EXPECT_EQ(ReadPage(bus, static_cast<std::uint8_t>(page * MemoryPageBytes)), Pattern(0x11));
    }
}

INSTANTIATE_TEST_SUITE_P(AllPages, FlashPageProgramming, ::testing::Values(0, 1, 2));

// Every address from page 1 up to the first register is written. Each reply echoes the value, but
// the chip memory must stay byte-for-byte the same.
TEST(FlashProgramming, PlainWritesToFlashAddressesChangeNothing) {
    SimBus bus;
    const ChipMemory before = bus.chip.Memory();
    for (int address = Address::FlashPage1; address < Address::RegisterFirst; ++address) {
        const auto reply = bus.Exchange(CommandWrite, static_cast<std::uint8_t>(address), 0x5A);
        EXPECT_EQ(reply[3], 0x5A) << "the board echoes the value even though flash ignores it";
    }
    EXPECT_EQ(bus.chip.Memory(), before);
    EXPECT_EQ(bus.Read(0x20), before.flash[1][0]);
}

// Three cases in which the program command does nothing: no page has been opened, the address lies
// in another page, or another command has closed the page.
TEST(FlashProgramming, ProgramCommandNeedsAnOpenPageAndAnAddressInIt) {
    SimBus bus;
    const ChipMemory before = bus.chip.Memory();

    // No page command yet.
    bus.Write(Address::FlashAddress, 0x25);
    bus.Write(Address::FlashData, 0x99);
    bus.Write(Address::Control, kProgram);
    EXPECT_EQ(bus.chip.Memory(), before);

    // Page 1 open, but the address lies in page 2.
    bus.Write(Address::Control, ControlCommand::PageBase + 1);
    bus.Write(Address::FlashAddress, 0x45);
    bus.Write(Address::Control, kProgram);
    EXPECT_EQ(bus.chip.Memory(), before);

    // Another command closes the page again.
    bus.Write(Address::Control, ControlCommand::FlashPage0ToRam);
    bus.Write(Address::FlashAddress, 0x25);
    bus.Write(Address::Control, kProgram);
    EXPECT_EQ(bus.chip.Memory().flash[1], before.flash[1]);

    // The registers read back what was written: the host can check its address and data.
    EXPECT_EQ(bus.Read(Address::FlashAddress), 0x25);
    EXPECT_EQ(bus.Read(Address::FlashData), 0x99);
    EXPECT_EQ(bus.Read(Address::Control), 0x00);
}

// RAM is written directly, but the copy to page 0 works only while page 0 is open through
// PageBase. Zeroing RAM byte 3 and then copying page 0 back shows the copy covers the whole page.
TEST(FlashProgramming, TransfersMoveDataBetweenRamAndPage0) {
    SimBus bus;
    const MemoryPage original = bus.chip.Memory().flash[0];
    const MemoryPage edited = Pattern(0x80);
    for (int i = 0; i < MemoryPageBytes; ++i)
        bus.Write(static_cast<std::uint8_t>(i), edited[i]);
    EXPECT_EQ(ReadPage(bus, 0x00), edited) << "RAM is written directly";
    EXPECT_EQ(bus.chip.Memory().flash[0], original);

    // 0x45 alone is not the transfer: it must follow 0x40.
    bus.Write(Address::Control, ControlCommand::RamToFlashPage0);
    EXPECT_EQ(bus.chip.Memory().flash[0], original);

    const std::uint64_t generation = bus.chip.FlashGeneration();
    bus.Write(Address::Control, ControlCommand::PageBase);
    bus.Write(Address::Control, ControlCommand::RamToFlashPage0);
    EXPECT_EQ(bus.chip.Memory().flash[0], edited);
    EXPECT_GT(bus.chip.FlashGeneration(), generation);

    bus.Write(0x03, 0x00);
    bus.Write(Address::Control, ControlCommand::FlashPage0ToRam);
    EXPECT_EQ(ReadPage(bus, 0x00), edited) << "page 0 restores the RAM byte changed after the transfer";
}

// IgnoreWrites(0x1E, 0x22) is inclusive. It covers RAM bytes 0x1E and 0x1F and page 1 offsets 0 to
// 2. Those bytes survive both programming and direct writes, while 0x1D and 0x23 onward change.
TEST(FlashProgramming, IgnoredAddressesKeepTheirBytesWhileTheBoardAnswersAsUsual) {
    SimBus bus;
    bus.chip.IgnoreWrites(AddressRange{0x1E, 0x22});
    const ChipMemory before = bus.chip.Memory();

    ProgramPage(bus, 1, Pattern(0x11));
    for (std::uint8_t address : {0x1D, 0x1E, 0x1F})
        EXPECT_EQ(bus.Exchange(CommandWrite, address, 0x77)[3], 0x77) << "the reply echoes the value";

    MemoryPage expectedPage1 = Pattern(0x11);
    for (int offset = 0; offset <= 2; ++offset)
        expectedPage1[offset] = before.flash[1][offset];
    EXPECT_EQ(ReadPage(bus, Address::FlashPage1), expectedPage1) << "0x20-0x22 kept, 0x23 on programmed";
    EXPECT_EQ(bus.Read(0x1D), 0x77);
    EXPECT_EQ(bus.Read(0x1E), before.ram[0x1E]);
    EXPECT_EQ(bus.Read(0x1F), before.ram[0x1F]);
}

// A fresh chip's RAM equals page 0, and every page has more than half its bytes non-zero.
TEST(FlashProgramming, FreshChipIsNotBlank) {
    SimBus bus;
    const ChipMemory& memory = bus.chip.Memory();
    EXPECT_EQ(memory.ram, memory.flash[0]) << "RAM holds page 0 after power-on";
    for (const MemoryPage& page : memory.flash) {
        int nonZero = 0;
        for (std::uint8_t byte : page)
            nonZero += byte != 0;
        EXPECT_GT(nonZero, MemoryPageBytes / 2);
    }
}

} // namespace
} // namespace quorvel::sim::test
