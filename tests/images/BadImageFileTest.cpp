/*
 * Feeds malformed flash image files to the open command. Each one must load without a dialog, put
 * exactly the listed text into each flash cell from 0x20 to 0x5F (and empty text everywhere else),
 * and leave the file byte for byte as it was. For the small files it also checks that
 * profile::GetStrings, reading many keys at once, returns the same strings and lengths as
 * profile::GetString does key by key in several sections. A separate test shows that a loaded text
 * that is no byte blocks programming.
 */
#include "ImageFixture.h"
#include "images/ImageLayout.h"
#include "platform/Profile.h"

#include <map>

namespace quorvel::test {
namespace {

// Takes the length from the array size minus the terminator, not from strlen, so embedded NULs
// stay. For example, "A\0B" gives three characters.
template <std::size_t N> std::string Bytes(const char (&text)[N]) {
    return std::string(text, N - 1);
}

struct BadFile {
    const char* name;
    std::string content;
    std::map<int, std::string> cells; // every other cell loads empty
};

// From the cases: a value is cut to 59 characters and a remark after ';' is dropped. Quotes and
// surrounding spaces are removed, the first of duplicate keys wins and a repeated section adds
// nothing. Section and key names match whatever their case.
std::vector<BadFile> BadFiles() {
    const std::string tenMegabytes(10u << 20, 'x');
    return {
        {"binary",
         Bytes("\x7f\x00\xfe\r\n[Flash Data]\r\n20=\xff\x80\r\n21=A\x00"
               "B\r\n\x00\x00=\x01\r\n"),
         {{0x20, "\xff\x80"}, {0x21, std::string("A\0B", 3)}}},
        {"empty", "", {}},
        {"ten megabytes in one line",
         "[Flash Data]\r\n20=11\r\n" + tenMegabytes + "\r\n5F=22\r\n",
         {{0x20, "11"}, {0x5F, "22"}}},
        {"long lines",
         "[Flash Data]\r\n20=" + std::string(100, 'A') + "\r\n21=12 ; remark\r\n22=  \"C D\"  \r\n23=" +
             std::string(58, 'B') + ";x\r\n24=" + std::string(70, 'C') + ";x\r\n",
         {{0x20, std::string(59, 'A')},
          {0x21, "12"},
          {0x22, "C D"},
          {0x23, std::string(58, 'B')},
          {0x24, std::string(59, 'C')}}},
        {"duplicates", "[Flash Data]\r\n20=01\r\n20=02\r\n[Flash Data]\r\n21=03\r\n", {{0x20, "01"}}},
        {"no flash section", "[Device]\r\nName=Quorvel\r\n[Ram Data]\r\n20=01\r\n", {}},
        {"not hex, other case",
         "[flash data]\r\n20=ZZ\r\n5f=1ab\r\n  2A = -1 \r\n",
         {{0x20, "ZZ"}, {0x5F, "1ab"}, {0x2A, "-1"}}},
    };
}

using BadImageFileTest = ImageFixture;

TEST_F(BadImageFileTest, LoadsWhatTheProfileRulesGiveAndNothingElse) {
    for (const BadFile& bad : BadFiles()) {
        const std::string path = PathOf("bad.txt");
        WriteBytes(path, bad.content);
        // Fills every cell with "#" first, so an empty cell proves the load cleared it rather than
        // left it.
        FillFlash([](int) { return "#"; });
        dialogs.Clear();
        dialogs.QueueFile(path);
        images.OpenFlashFile();
        EXPECT_TRUE(dialogs.Messages().empty()) << bad.name;
        for (int address = 0x20; address <= 0x5F; ++address) {
            const auto expected = bad.cells.find(address);
            EXPECT_EQ(FlashCell(address), expected == bad.cells.end() ? "" : expected->second)
                << bad.name << " at " << std::hex << address;
        }
        EXPECT_TRUE(WriteFlashEnabled()) << bad.name;
        EXPECT_EQ(ReadBytes(path), bad.content) << "loading writes nothing back";

        // The one reading for all keys gives what the classic one-key reader gives for each
        // (checked on the small files: the one-key reader reads the whole file per key).
        if (bad.content.size() > 4096)
            continue;
        std::vector<std::string> keys;
        for (int address = 0; address < 0x60; ++address)
            keys.push_back(address % 3 == 0 ? " " + ImageKey(address) : ImageKey(address));
        keys.push_back("20");
        for (const char* section : {"Flash Data", "flash data ", "Ram Data"}) {
            const std::vector<std::string> read = profile::GetStrings(section, keys, "dflt ", 60, path);
            ASSERT_EQ(read.size(), keys.size());
            for (std::size_t i = 0; i < keys.size(); ++i) {
                std::string one;
                const std::size_t count =
                    profile::GetString(section, keys[i].c_str(), "dflt ", one, 60, path);
                EXPECT_EQ(read[i], one) << bad.name << " [" << section << "] " << keys[i];
                EXPECT_EQ(read[i].size(), count);
            }
        }
    }
}

// The "ZZ" text loads into the cell, but programming refuses it by address before any frame is
// sent.
TEST_F(BadImageFileTest, LoadedTextsThatAreNoBytesNeverReachTheChip) {
    const std::string path = PathOf("odd.txt");
    WriteBytes(path, "[Flash Data]\r\n20=ZZ\r\n");
    dialogs.QueueFile(path);
    images.OpenFlashFile();
    ClearRecord();
    FlashButton("cmdWriteAllFlash")->click();
    EXPECT_TRUE(sent.empty());
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_NE(dialogs.Messages()[0].text.find("address 20"), std::string::npos);
}

} // namespace
} // namespace quorvel::test
