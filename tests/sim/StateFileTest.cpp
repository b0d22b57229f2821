/*
 * Tests SaveState and LoadState, which write a ChipMemory of RAM and flash pages to a text file
 * and read it back. Each page is one line: its name followed by two-digit hex bytes. Each test
 * works in its own TempDir. A load either takes the whole file or changes nothing. It reports
 * Missing, Invalid or Loaded, and on Invalid the error names the file's line. A path that is not a
 * regular file is refused for both loading and saving, and is left as it is.
 */
#include "StateFile.h"

#include "TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace quorvel::sim::test {
namespace {

// Bytes are set at both ends of RAM and in each of flash pages 0 to 2, so a page or byte dropped
// on the way shows up as a difference.
ChipMemory EditedMemory() {
    ChipMemory memory = DefaultChipMemory();
    memory.ram[0] = 0x00;
    memory.ram[31] = 0xFF;
    memory.flash[0][3] = 0xC3;
    memory.flash[1][30] = 0x01;
    memory.flash[2].fill(0x5A);
    return memory;
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// A page line with count copies of token as its bytes.
std::string Line(const std::string& name, int count, const std::string& token) {
    std::string line = name;
    for (int i = 0; i < count; ++i)
        line += " " + token;
    return line + "\n";
}

TEST(StateFile, RoundTripKeepsRamAndAllFlashPages) {
    TempDir dir;
    const std::string path = dir.File("chip.state");
    std::string error;
    ASSERT_TRUE(SaveState(path, EditedMemory(), error)) << error;

    ChipMemory loaded = DefaultChipMemory();
    EXPECT_EQ(LoadState(path, loaded, error), StateLoad::Loaded) << error;
    EXPECT_EQ(loaded, EditedMemory());

    // Saving again replaces the file and leaves no temporary file behind.
    ASSERT_TRUE(SaveState(path, DefaultChipMemory(), error)) << error;
    // The folder holds exactly one entry after the save, so no temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
    EXPECT_EQ(LoadState(path, loaded, error), StateLoad::Loaded);
    EXPECT_EQ(loaded, DefaultChipMemory());
}

TEST(StateFile, MissingFileLeavesMemoryAlone) {
    TempDir dir;
    ChipMemory memory = EditedMemory();
    std::string error;
    EXPECT_EQ(LoadState(dir.File("absent.state"), memory, error), StateLoad::Missing);
    EXPECT_EQ(memory, EditedMemory());
}

TEST(StateFile, PagesLeftOutKeepTheirContents) {
    TempDir dir;
    const std::string path = dir.File("partial.state");
    // Comment lines and blank lines are skipped, and hex digits are accepted in both upper and
    // lower case.
    WriteText(path, "# only one page\n\nflash1"
                    " 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f"
                    " 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F\n");
    ChipMemory memory = DefaultChipMemory();
    std::string error;
    ASSERT_EQ(LoadState(path, memory, error), StateLoad::Loaded) << error;
    for (int i = 0; i < MemoryPageBytes; ++i)
        EXPECT_EQ(memory.flash[1][i], i);
    EXPECT_EQ(memory.flash[2], DefaultChipMemory().flash[2]);
    EXPECT_EQ(memory.ram, DefaultChipMemory().ram);
}

class MalformedState : public ::testing::TestWithParam<std::string> {};

TEST_P(MalformedState, IsRejectedWholeWithTheLineNamed) {
    TempDir dir;
    const std::string path = dir.File("bad.state");
    WriteText(path, Line("ram", MemoryPageBytes, "00") + GetParam());
    ChipMemory memory = EditedMemory();
    std::string error;
    EXPECT_EQ(LoadState(path, memory, error), StateLoad::Invalid);
    EXPECT_EQ(memory, EditedMemory()) << "not even the good RAM line is taken";
    EXPECT_NE(error.find(":2:"), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedState,
                         ::testing::Values(Line("flash1", 2, "00"),                   // too short
                                           Line("flash1", MemoryPageBytes + 1, "00"), // too long
                                           Line("flash3", MemoryPageBytes, "00"),     // no such page
                                           Line("flash2", MemoryPageBytes, "0G"),     // not hex
                                           Line("flash2", MemoryPageBytes, "000")));  // three digits

// Only a regular file holds a state: anything else is refused at once, without blocking on a FIFO
// that has no writer, and is never replaced by a saved file.
TEST(StateFile, ANameThatIsNoRegularFileIsRefusedAndLeftAsItIs) {
    TempDir dir;
    const std::string fifo = dir.File("pipe.state");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::pair<const char*, std::string> cases[] = {
        {"device", "/dev/null"}, {"FIFO", fifo}, {"folder", dir.Path().string()}};
    for (const auto& [what, path] : cases) {
        SCOPED_TRACE(what);
        ChipMemory memory = EditedMemory();
        std::string error;
        EXPECT_EQ(LoadState(path, memory, error), StateLoad::Invalid);
        EXPECT_EQ(memory, EditedMemory());
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    }
    std::string error;
    // Saving is refused too, so the FIFO is never replaced by a saved file.
    EXPECT_FALSE(SaveState(fifo, DefaultChipMemory(), error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST(StateFile, SaveIntoMissingFolderFailsWithAReason) {
    TempDir dir;
    std::string error;
    // Missing parent folders are not created, and the failure comes with a reason.
    EXPECT_FALSE(SaveState(dir.File("no/such/folder/chip.state"), DefaultChipMemory(), error));
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace quorvel::sim::test
