// The flash and RAM commands without any window: the frames they send, where they stop, what they
// read back and what they tell.
#include "EditorFixture.h"
#include "editors/FlashProgramming.h"
#include "editors/RamTransfer.h"

namespace quorvel::test {
namespace {

// Builds one 32-byte page whose values follow (seed + offset * 13) mod 256. Because 13 shares no
// factor with 256, the 32 values of a page never repeat. For example, seed 0x31 at offset 2 gives
// 0x31 + 26 = 0x4B.
FlashPageImage Image(int page, int seed) {
    FlashPageImage image{page, {}};
    for (int offset = 0; offset < 32; ++offset)
        image.values[static_cast<std::size_t>(offset)] = (seed + offset * 13) % 256;
    return image;
}
// Copies a page's values into the vector form that PageProgramming takes, so the expected frames
// are built from the very bytes the command programs.
std::vector<int> Values(const FlashPageImage& image) {
    return {image.values.begin(), image.values.end()};
}
// Each RAM address gets 0xC0 XOR address. For example, address 0x0B gives 0xCB, which is the
// written value the block-difference check expects.
std::array<int, 32> RamValues() {
    std::array<int, 32> values{};
    for (int address = 0; address < 32; ++address)
        values[static_cast<std::size_t>(address)] = 0xC0 ^ address;
    return values;
}

// The commands and the expected frames read these same constant pages, so any frame mismatch comes
// from the unit and not from the data. The read-back starts in the cases show that page 1 covers
// 0x20 to 0x3F and page 2 covers 0x40 to 0x5F.
const FlashPageImage Page1 = Image(1, 0x31);
const FlashPageImage Page2 = Image(2, 0x77);
const std::array<FlashPageImage, 2> BothPages{Page1, Page2};

// One command of the units, run against the fixture's link.
using Command = std::function<WriteOutcome(Communication&)>;

// Each factory wraps one unit call as a Command, so the tables can run every command the same way
// against the fixture's link.
Command ProgramBothPages() {
    return [](Communication& link) { return ProgramFlashPages(link, BothPages); };
}
// A one-element span over Page2 programs page 2 alone, through the same entry point that takes
// both pages.
Command ProgramPage2() {
    return [](Communication& link) { return ProgramFlashPages(link, std::span(&Page2, 1)); };
}
Command WriteBlock() {
    return [](Communication& link) { return WriteRamBlock(link, RamValues()); };
}
Command WriteByte1C() {
    return [](Communication& link) { return WriteRamByte(link, 0x1C, 0x5A); };
}
Command Flash0ToRam() {
    return [](Communication& link) { return CopyFlashPage0ToRam(link); };
}
Command RamToFlash0() {
    return [](Communication& link) { return CopyRamToFlashPage0(link); };
}

// Page 1 is programmed and read back before page 2 is programmed. The read-back is expected
// between the pages, not once at the end.
std::vector<SentFrame> BothPagesFrames() {
    return Join(Join(PageProgramming(1, Values(Page1)), PageRead(1)),
                Join(PageProgramming(2, Values(Page2)), PageRead(2)));
}
// Expects the 32 writes in address order, then one read-back of the whole RAM.
std::vector<SentFrame> BlockFrames() {
    std::vector<SentFrame> frames;
    for (int address = 0; address < 32; ++address)
        frames.push_back(Write(address, 0xC0 ^ address));
    return Join(frames, RamRead());
}

using ProgrammingProtocolTest = BoardFixture;

// Every command must send exactly its frames, report no stop, and return read-back blocks that
// match the simulated memory byte for byte.
TEST_F(ProgrammingProtocolTest, EachCommandSendsItsFramesThenReadsBackWhatItWrote) {
    struct Case {
        const char* name;
        Command command;
        std::vector<SentFrame> frames;
        std::vector<int> start; // where each read-back block begins
    };
    const Case cases[] = {
        {"both flash pages", ProgramBothPages(), BothPagesFrames(), {0x20, 0x40}},
        {"flash page 2", ProgramPage2(), Join(PageProgramming(2, Values(Page2)), PageRead(2)), {0x40}},
        {"RAM block", WriteBlock(), BlockFrames(), {0x00}},
        {"RAM byte", WriteByte1C(), {Write(0x1C, 0x5A), Read(0x1C)}, {0x1C}},
        {"RAM to flash page 0",
         RamToFlash0(),
         {Write(ControlRegister, 0x40), Write(ControlRegister, 0x45)},
         {}},
        {"flash page 0 to RAM", Flash0ToRam(), {Write(ControlRegister, 0x48)}, {}},
    };
    for (const Case& c : cases) {
        // Empties the frame record, so that `sent` holds only this case's frames.
        ClearRecord();
        const WriteOutcome outcome = c.command(link);
        EXPECT_EQ(sent, c.frames) << c.name;
        EXPECT_TRUE(outcome.Ok()) << c.name << ": " << WriteOutcomeMessage(outcome, "x");
        // This is an ASSERT because the loop below indexes readBack by the positions in c.start.
        ASSERT_EQ(outcome.readBack.size(), c.start.size()) << c.name;
        for (std::size_t i = 0; i < c.start.size(); ++i) {
            EXPECT_EQ(outcome.readBack[i].start, c.start[i]) << c.name;
            for (int address = c.start[i]; address < c.start[i] + outcome.readBack[i].Count(); ++address)
                EXPECT_EQ(outcome.readBack[i].At(address), memory[static_cast<std::size_t>(address)])
                    << c.name;
        }
    }
    // These checks run after all cases and rely on their order. The RAM byte write (0x1C becomes
    // 0x5A, replacing 0xC0 ^ 0x1C = 0xDC) runs after the block write and before the RAM-to-page-0
    // copy. So page 0 holds 0xC3 = 0xC0 ^ 3 at address 3 and 0x5A at 0x1C.
    EXPECT_EQ(MemoryHex(0x5F), Hex(Page2.values[31])) << "the chip took the pages";
    EXPECT_EQ(chip->page0[3], 0xC3) << "the RAM block went on into page 0";
    EXPECT_EQ(chip->page0[0x1C], 0x5A);
}

// One frame is made to fail. The command must then send no frame after the expected last one,
// report a stop with the given unsure range, and keep only the read-back blocks it finished.
TEST_F(ProgrammingProtocolTest, AnExchangeWithoutAValidReplyEndsTheCommandThere) {
    struct Case {
        const char* name;
        Command command;
        std::vector<SentFrame> frames; // the command's frames when nothing goes wrong
        SentFrame failing;
        LineFault fault;
        // This equals the failing frame, except where a lost read-back reply lets the rest of that
        // page's read run before the command stops.
        SentFrame lastSent; // the command's frames end here
        // The bounds of the unsure range. The control-register transfer cases expect -1 for both,
        // and for those only the unsure text is checked.
        int firstUnsure;
        int lastUnsure;
        std::vector<int> readBackStarts;
    };
    // Page 1's offset 0x1C is address 0x3C, so a lost reply there leaves 0x3C to 0x5F unsure. A
    // failure at the page 2 command keeps page 1's finished read-back at 0x20.
    const Case cases[] = {
        {"page 1 command",
         ProgramBothPages(),
         BothPagesFrames(),
         Write(ControlRegister, 0x41),
         LineFault::Unplugged,
         Write(ControlRegister, 0x41),
         0x20,
         0x5F,
         {}},
        {"data of 3C",
         ProgramBothPages(),
         BothPagesFrames(),
         Write(FlashData, Page1.values[0x1C]),
         LineFault::SyncLost,
         Write(FlashData, Page1.values[0x1C]),
         0x3C,
         0x5F,
         {}},
        {"page 2 command",
         ProgramBothPages(),
         BothPagesFrames(),
         Write(ControlRegister, 0x42),
         LineFault::Unplugged,
         Write(ControlRegister, 0x42),
         0x40,
         0x5F,
         {0x20}},
        {"program 5F",
         ProgramPage2(),
         Join(PageProgramming(2, Values(Page2)), PageRead(2)),
         Write(FlashAddress, 0x5F),
         LineFault::Unplugged,
         Write(FlashAddress, 0x5F),
         0x5F,
         0x5F,
         {}},
        // A read-back with a lost reply: page 1 is read to its end, page 2 is not programmed blind.
        {"read-back of 30",
         ProgramBothPages(),
         BothPagesFrames(),
         Read(0x30),
         LineFault::SyncLost,
         Read(0x3F),
         0x40,
         0x5F,
         {0x20}},
        {"RAM 0A",
         WriteBlock(),
         BlockFrames(),
         Write(0x0A, 0xCA),
         LineFault::Unplugged,
         Write(0x0A, 0xCA),
         0x0A,
         0x1F,
         {}},
        {"RAM byte",
         WriteByte1C(),
         {Write(0x1C, 0x5A), Read(0x1C)},
         Write(0x1C, 0x5A),
         LineFault::SyncLost,
         Write(0x1C, 0x5A),
         0x1C,
         0x1C,
         {}},
        {"0x48",
         Flash0ToRam(),
         {Write(ControlRegister, 0x48)},
         Write(ControlRegister, 0x48),
         LineFault::Unplugged,
         Write(ControlRegister, 0x48),
         -1,
         -1,
         {}},
        {"0x40",
         RamToFlash0(),
         {Write(ControlRegister, 0x40), Write(ControlRegister, 0x45)},
         Write(ControlRegister, 0x40),
         LineFault::Unplugged,
         Write(ControlRegister, 0x40),
         -1,
         -1,
         {}},
        {"0x45",
         RamToFlash0(),
         {Write(ControlRegister, 0x40), Write(ControlRegister, 0x45)},
         Write(ControlRegister, 0x45),
         LineFault::SyncLost,
         Write(ControlRegister, 0x45),
         -1,
         -1,
         {}},
    };
    for (const Case& c : cases) {
        ClearRecord();
        // An Unplugged fault is placed at a frame with UnplugAt. Every other fault spoils that
        // frame's reply.
        if (c.fault == LineFault::Unplugged)
            UnplugAt(c.failing);
        else
            SpoilReplies({c.failing}, c.fault);
        const WriteOutcome outcome = c.command(link);
        // Clears the fault, so the next case starts with a good line.
        lineFault = nullptr;

        // The expected frames are the command's normal frames up to and including lastSent. The
        // ASSERT keeps end + 1 from running past the vector.
        const auto end = std::find(c.frames.begin(), c.frames.end(), c.lastSent);
        ASSERT_NE(end, c.frames.end()) << c.name;
        EXPECT_EQ(sent, std::vector<SentFrame>(c.frames.begin(), end + 1)) << c.name;
        ASSERT_TRUE(outcome.stopped) << c.name;
        EXPECT_EQ(outcome.stopped->firstUnsure, c.firstUnsure) << c.name;
        EXPECT_EQ(outcome.stopped->lastUnsure, c.lastUnsure) << c.name;
        EXPECT_FALSE(outcome.stopped->unsure.empty()) << c.name;
        std::vector<int> starts;
        for (const MemoryBytes& bytes : outcome.readBack)
            starts.push_back(bytes.start);
        EXPECT_EQ(starts, c.readBackStarts) << c.name;
    }
}

// The chip ignores the writes to these addresses, so they keep the values captured here. That is
// what the read-back must report as held.
TEST_F(ProgrammingProtocolTest, BytesTheChipDidNotTakeAreReportedWithWhatItHolds) {
    chip->ignored = {0x25, 0x47, 0x0B};
    const int held25 = memory[0x25];
    const int held47 = memory[0x47];
    const int held0B = memory[0x0B];

    const WriteOutcome flash = ProgramFlashPages(link, BothPages);
    EXPECT_EQ(sent, BothPagesFrames()) << "a difference does not stop the command";
    EXPECT_FALSE(flash.stopped);
    // Each difference is {address, written, held}. 0x25 is page 1 offset 5 and 0x47 is page 2
    // offset 7; both pages are still fully programmed.
    EXPECT_EQ(flash.differences, (std::vector<ByteDifference>{{0x25, Page1.values[5], held25},
                                                              {0x47, Page2.values[7], held47}}));
    EXPECT_EQ(flash.readBack[0].At(0x25), held25);
    EXPECT_EQ(
        WriteOutcomeMessage(flash, "Flash programming"),
        "Flash programming finished, but the chip does not hold what was written:\naddress 25: written " +
            Hex(Page1.values[5]) + ", chip holds " + Hex(held25) + "\naddress 47: written " +
            Hex(Page2.values[7]) + ", chip holds " + Hex(held47) + "\nThe grid shows what the chip holds.");

    const WriteOutcome ram = WriteRamBlock(link, RamValues());
    // Address 0x0B was written 0xCB (0xC0 ^ 0x0B) but still holds its earlier value.
    EXPECT_EQ(ram.differences, (std::vector<ByteDifference>{{0x0B, 0xCB, held0B}}));
}

TEST_F(ProgrammingProtocolTest, AFailedReadGivesNoByte) {
    // Wraps the programmable board so that the reply to the frame whose second byte is 'P' and
    // third byte is 0x22 is cut to three bytes. Alongside the sync loss at 0x21 and the unplug at
    // 0x23, this gives three differently failing reads in a row.
    UseBoard([board = ProgrammableBoard(chip)](const ScriptedPort::Bytes& frame) {
        auto reply = board(frame);
        if (frame[1] == 'P' && frame[2] == 0x22)
            reply.front().bytes.resize(3); // no byte 4
        return reply;
    });
    port.SetNotifyBelowThreshold(true);
    lineFault = [](const SentFrame& frame) {
        return frame == Read(0x21)   ? LineFault::SyncLost
               : frame == Read(0x23) ? LineFault::Unplugged
                                     : LineFault::None;
    };

    // 17 bytes from 0x20 cover 0x20 to 0x30. A failed read leaves no byte at its address but does
    // not stop the reads that follow.
    const MemoryBytes bytes = ReadMemory(link, 0x20, 17);
    EXPECT_EQ(sent, Reads(0x20, 17)) << "every byte is read once, failures or not";
    EXPECT_EQ(bytes.FailedAddresses(), (std::vector<int>{0x21, 0x22, 0x23}));
    EXPECT_EQ(bytes.At(0x20), memory[0x20]);
    EXPECT_EQ(bytes.At(0x24), memory[0x24]);
    std::string expected = MemoryHex(0x20) + "\t??\t??\t??\t";
    for (int address = 0x24; address <= 0x30; ++address)
        expected += MemoryHex(address) + (address == 0x2F ? "\r" : "\t");
    EXPECT_EQ(GridText(bytes), expected);
}

// Runs of three or more consecutive addresses collapse to "a to b", while a pair stays
// comma-separated, as "25, 26" and "20, 25 to 27, 5F" show.
TEST(ProgrammingMessageTest, NamesAddressesTheWayTheGridShowsThem) {
    const std::pair<std::vector<int>, const char*> lists[] = {
        {{0x3C}, "3C"},
        {{0x25, 0x26}, "25, 26"},
        {{0x20, 0x25, 0x26, 0x27, 0x5F}, "20, 25 to 27, 5F"},
        {{0x00, 0x01, 0x02, 0x03, 0x1F}, "00 to 03, 1F"},
    };
    for (const auto& [addresses, text] : lists)
        EXPECT_EQ(AddressList(addresses), text);

    WriteOutcome outcome;
    // StopAt fills outcome.stopped. A range of several addresses gives the plural sentence, and a
    // single address (1C to 1C) gives the singular one.
    StopAt(outcome, "the write for address 3C", 0x3C, 0x5F);
    EXPECT_EQ(
        WriteOutcomeMessage(outcome, "Flash programming"),
        "Flash programming stopped: the write for address 3C got no valid reply. Addresses 3C to 5F may "
        "not hold their new values.");
    StopAt(outcome, "the write to address 1C", 0x1C, 0x1C);
    EXPECT_EQ(outcome.stopped->unsure, "Address 1C may not hold its new value.");

    // Ten differences, 0x20 to 0x29. The message lists up to 0x27 and then says "... and 2 more",
    // so 0x28 never appears.
    WriteOutcome many;
    for (int address = 0x20; address < 0x2A; ++address)
        many.differences.push_back({address, 0, 1});
    // A block at 0x40 with no byte at 0x40 and 0x42 must be named as unread and unchecked.
    many.readBack.push_back({0x40, {std::nullopt, 1, std::nullopt}});
    const std::string text = WriteOutcomeMessage(many, "Writing RAM");
    EXPECT_NE(text.find("address 27: written 00, chip holds 01\n... and 2 more\n"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("address 28"), std::string::npos) << text;
    EXPECT_NE(
        text.find(
            "Addresses 40, 42 could not be read back, so they were not checked; the grid shows ?? there."),
        std::string::npos)
        << text;

    // An empty failure list gives an empty string rather than a message.
    EXPECT_EQ(ReadFailureMessage({}, "flash"), "");
    EXPECT_EQ(ReadFailureMessage({0x25}, "flash"),
              "Reading flash: Address 25 gave no valid reply. Its cell shows ?? "
              "instead of a value.");
}

} // namespace
} // namespace quorvel::test
