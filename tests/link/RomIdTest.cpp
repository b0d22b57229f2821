/*
 * Checks how a ROM ID reading is judged: whether its CRC holds, whether it is valid, which fault
 * text it reports, and how it prints as text. One table drives CrcHolds, Valid and Fault together,
 * so each case fixes all three results at once.
 */
#include "link/RomId.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

TEST(RomIdTest, CountsOnlyAnIdWhoseCrcHoldsAndWhoseFamilyCodeIsNotZero) {
    using Bytes = std::array<std::uint8_t, 8>;
    // The unanswered-read case reuses these bytes, so it differs from the first case only in its
    // answered flag.
    const Bytes sim = {0x3D, 0xFB, 0x52, 0x17, 0x0C, 0x00, 0x00, 0xB5};
    const std::string badCrc = "its check byte does not match the other seven";
    struct Case {
        const char* what;
        RomIdReading reading;
        bool crcHolds;
        std::string fault; // empty: valid
    };
    // The CRC can hold while the reading is still invalid: both the all-zero case and the
    // unanswered case show this.
    const Case cases[] = {
        {"the simulated chip's ID", {sim, true}, true, ""},
        {"the single-wire CRC's textbook ID",
         {{0x02, 0x1C, 0xB8, 0x01, 0x00, 0x00, 0x00, 0xA2}, true},
         true,
         ""},
        {"one bit flipped in a serial byte",
         {{0x3D, 0xFB, 0x52, 0x17, 0x0C, 0x00, 0x01, 0xB5}, true},
         false,
         badCrc},
        {"one bit flipped in the CRC byte",
         {{0x3D, 0xFB, 0x52, 0x17, 0x0C, 0x00, 0x00, 0xB4}, true},
         false,
         badCrc},
        {"the CRC byte zero (its reply lost)",
         {{0x3D, 0xFB, 0x52, 0x17, 0x0C, 0x00, 0x00, 0x00}, true},
         false,
         badCrc},
        {"all zeros: the CRC holds, but family 00 is no device",
         {{}, true},
         true,
         "family code 00 is no chip's"},
        {"all ones (a bus that nothing drives)",
         {Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, true},
         false,
         badCrc},
        {"a good ID with a read that went unanswered", {sim, false}, true, "not every byte was answered"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.reading.CrcHolds(), c.crcHolds) << c.what;
        // A reading is valid exactly when its fault text is empty, so Valid and Fault have to
        // agree on every case.
        EXPECT_EQ(c.reading.Valid(), c.fault.empty()) << c.what;
        EXPECT_EQ(c.reading.Fault(), c.fault) << c.what;
    }
}

TEST(RomIdTest, CrcOfTheFirstSevenBytesIsTheEighth) {
    const std::uint8_t sim[] = {0x3D, 0xFB, 0x52, 0x17, 0x0C, 0x00, 0x00};
    EXPECT_EQ(RomIdCrc8(sim), 0xB5);
    const std::uint8_t textbook[] = {0x02, 0x1C, 0xB8, 0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(RomIdCrc8(textbook), 0xA2);
    EXPECT_EQ(RomIdCrc8({}), 0x00);
}

TEST(RomIdTest, TextIsEightHexPairsEachFollowedByABlank) {
    const RomIdReading reading{{0x0A, 0xFB, 0x52, 0x17, 0x0C, 0x00, 0x00, 0xB5}, true};
    // Each byte is two upper-case, zero-padded hex digits ("0A"), and the trailing blank is part
    // of the expected text.
    EXPECT_EQ(reading.Text(), "0A FB 52 17 0C 00 00 B5 ");
}

} // namespace
} // namespace quorvel::test
