#include "support/SimBoardLink.h"

#include <gtest/gtest.h>
#include <memory>
#include <sstream>

namespace quorvel::test {
namespace {

// The program's link code talking to the simulated board over a real pseudo-terminal. Each exchange
// ends on its reply: what these tests check is what the replies give, and a fixed wait made them
// fail whenever a loaded machine let the board answer late.
class LinkEndToEnd : public SimBoardLink {
public:
    explicit LinkEndToEnd(const QStringList& simArguments = {}) : SimBoardLink(0.03f, simArguments) {
        EndExchangesOnTheirReply(1.0f);
    }
};

std::vector<int> ParseHexPairs(const std::string& text) {
    std::istringstream in(text);
    std::vector<int> bytes;
    std::string pair;
    while (in >> pair)
        bytes.push_back(std::stoi(pair, nullptr, 16));
    return bytes;
}

// The single-wire ROM CRC: x^8 + x^5 + x^4 + 1, bit-reflected.
int Crc8(const std::vector<int>& bytes) {
    int crc = 0;
    for (int byte : bytes) {
        for (int bit = 0; bit < 8; ++bit) {
            const int mix = (crc ^ byte) & 1;
            crc >>= 1;
            if (mix)
                crc ^= 0x8C;
            byte >>= 1;
        }
    }
    return crc;
}

TEST(LinkEndToEndTest, WakesTheBoardReadsTheRomIdAndReadsAndWritesBytes) {
    LinkEndToEnd e2e;
    ASSERT_TRUE(e2e.sim.Running());
    ASSERT_EQ(e2e.openResult, 0);
    EXPECT_EQ(e2e.link.SendCommandR(), ResultCode::InSync);
    EXPECT_EQ(e2e.link.SendCommandR(), ResultCode::InSync);

    const std::vector<int> rom = ParseHexPairs(e2e.link.ReadIDRom().Text());
    ASSERT_EQ(rom.size(), 8u);
    EXPECT_EQ(Crc8({rom.begin(), rom.begin() + 7}), rom[7]);

    EXPECT_EQ(e2e.link.WriteByte(0x05, 0x5A), ResultCode::InSync);
    int value = -1;
    EXPECT_EQ(e2e.link.ReadByte(0x05, value), ResultCode::InSync);
    EXPECT_EQ(value, 0x5A);

    int high = -1, low = -1, word = -1;
    EXPECT_EQ(e2e.link.ReadWord(0x71, high, low, word), ResultCode::InSync);
    EXPECT_EQ(word, (high << 8) | low);
    EXPECT_GT(word & 0x7FF, 0); // the simulated cell has a voltage

    std::string text;
    EXPECT_EQ(e2e.link.ReadByteRange(0x20, 32, text), ResultCode::InSync);
    EXPECT_EQ(text.size(), 32u * 3u);
    EXPECT_EQ(text[15 * 3 + 2], '\r');
}

TEST(LinkEndToEndTest, FaultsOfTheBoardBecomeResultCodes) {
    LinkEndToEnd e2e({"--corrupt-sync-every", "2", "--drop-every", "3"});
    ASSERT_EQ(e2e.openResult, 0);
    std::vector<std::int16_t> results;
    for (int i = 0; i < 6; ++i) {
        int value = 0;
        results.push_back(e2e.link.ReadByte(0x20, value));
    }
    EXPECT_NE(std::count(results.begin(), results.end(), ResultCode::SyncLost), 0);
    EXPECT_NE(std::count(results.begin(), results.end(), ResultCode::NoReply), 0);
    EXPECT_NE(std::count(results.begin(), results.end(), ResultCode::InSync), 0);
}

TEST(LinkEndToEndTest, BoardVanishingMidSessionLeavesEveryAccessWithNoReply) {
    LinkEndToEnd e2e;
    ASSERT_EQ(e2e.openResult, 0);
    int value = 0;
    EXPECT_EQ(e2e.link.ReadByte(0x78, value), ResultCode::InSync);
    e2e.sim.Vanish();
    e2e.EndExchangesOnTheirReply(0.1f); // no reply is coming: no need to wait long for it
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(e2e.link.ReadByte(0x78, value), ResultCode::NoReply);
        EXPECT_EQ(e2e.link.WriteByte(0x00, 1), ResultCode::NoReply);
    }
    // Reopening a port whose board is gone reports it like any missing port.
    std::int16_t portNumber = 1;
    EXPECT_EQ(e2e.comm.ValidateCommPort(portNumber), SerialError::PortNotAvailable);
}

} // namespace
} // namespace quorvel::test
