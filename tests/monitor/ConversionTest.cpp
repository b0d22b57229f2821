/*
 * Checks the monitor's number helpers against fixed tables. These cover signed bytes, the voltage
 * conversion from three register bytes and pattern-based number formatting. They also cover the
 * short text of single-precision values, hex and binary text, and the register table's names and
 * row layout.
 */
#include "monitor/NumberFormat.h"
#include "monitor/RegisterTable.h"
#include "monitor/VoltageConversion.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace quorvel::test {
namespace {

// Compared with the two's complement cast over 0–255; 0x80 is the first byte that turns negative.
TEST(ByteToSignedTest, GivesTheTwosComplementValueOfEveryByte) {
    for (int byte = 0; byte <= 255; ++byte)
        EXPECT_EQ(ByteToSigned(byte), static_cast<std::int8_t>(byte)) << byte;
    EXPECT_EQ(ByteToSigned(0x80), -128);
    EXPECT_EQ(ByteToSigned(0xFF), -1);
    EXPECT_EQ(ByteToSigned(0x7F), 127);
}

struct VoltageCase {
    int bath, batl, trim;
    float raw;
    int offset;
    float corrected;
    float gain;
    const char* text;
};

TEST(ConvertVoltageTest, ConvertsTheRegistersWithTheirSinglePrecisionSteps) {
    // As the cases show, the count is (bath & 7) x 256 + batl and the raw voltage is count x 2.44.
    // For 0x9D, 0x40 that is 5 x 256 + 64 = 1344 and 3279.36. The offset is bits 3–6 of bath times
    // 8, negated when bit 7 is set, so 0x9D gives 3 x 8 = 24 and then -24. The gain is the signed
    // trim times 0.001, so 0xFB gives -0.005.
    const std::vector<VoltageCase> cases{
        // The worked example: count 1344, gain -0.005, offset -24.
        {0x9D, 0x40, 0xFB, 3279.36f, -24, 3296.64f, -0.005f, "9D 40"},
        {0x00, 0x00, 0x00, 0.0f, 0, 0.0f, 0.0f, "0 0"},
        {0x07, 0xFF, 0x7F, 4994.68f, 0, 5254.649f, 0.127f, "7 FF"},
        {0xF8, 0x00, 0x00, 0.0f, -120, 120.0f, 0.0f, "F8 0"},
        {0x78, 0x00, 0x00, 0.0f, 120, -120.0f, 0.0f, "78 0"},
        {0x80, 0x0A, 0x80, 24.4f, 0, 23.12f, -0.128f, "80 A"}, // negative zero offset is 0
        {0x8C, 0x0F, 0xFF, 2535.16f, -8, 2542.121f, -0.001f, "8C F"},
        {0x05, 0xA3, 0x00, 3520.92f, 0, 3520.92f, 0.0f, "5 A3"},
    };
    for (const VoltageCase& c : cases) {
        SCOPED_TRACE(c.text);
        const VoltageReading r = ConvertVoltage(c.bath, c.batl, c.trim);
        EXPECT_FLOAT_EQ(r.rawVoltage, c.raw);
        EXPECT_EQ(r.offsetVoltage, c.offset);
        EXPECT_FLOAT_EQ(r.correctedVoltage, c.corrected);
        EXPECT_FLOAT_EQ(r.gainCorrection, c.gain);
        EXPECT_EQ(r.registerText, c.text);
    }
    // What the page shows for the worked example.
    const VoltageReading example = ConvertVoltage(0x9D, 0x40, 0xFB);
    EXPECT_EQ(FormatNumber(example.correctedVoltage, "##00.00"), "3296.64");
    EXPECT_EQ(FormatNumber(example.rawVoltage, "##00.00"), "3279.36");
    EXPECT_EQ(FormatNumber(example.gainCorrection, "##0.000"), "-0.005");
    EXPECT_EQ(FormatNumber(ConvertVoltage(0x07, 0xFF, 0x7F).correctedVoltage, "##00.00"), "5254.65");
}

TEST(ConvertVoltageTest, AccumulatesTheOffsetOntoTheCallersValue) {
    EXPECT_EQ(ConvertVoltage(0x08, 0, 0, 2).offsetVoltage, 24);  // (2 + 1) x 8
    EXPECT_EQ(ConvertVoltage(0x88, 0, 0, 2).offsetVoltage, -24); // negated after the sum
}

struct FormatCase {
    double value;
    const char* pattern;
    const char* text;
};

TEST(FormatNumberTest, ShowsZeroDigitsAlwaysAndRoundsHalfAwayFromZero) {
    // A 0 is a digit always shown, a # one shown only when needed. Extra integer digits are all
    // shown (12345, 1e20), and halves round away from zero (0.125 to 00.13, -0.5 to -0001). A
    // carry can add a digit (99.995 to 100.00), and a value that rounds to zero loses its minus
    // sign (-0.004).
    const std::vector<FormatCase> cases{
        {5.5, "##00.00", "05.50"},
        {3296.64, "##00.00", "3296.64"},
        {-0.005, "##0.000", "-0.005"},
        {0.0, "##00.0", "00.0"},
        {152.5, "##00.0", "152.5"},
        {488, "##0000", "0488"},
        {-244, "##0000", "-0244"},
        {12345, "##0000", "12345"},
        {0.125, "##00.00", "00.13"},
        {-0.125, "##00.00", "-00.13"},
        {99.995, "##00.00", "100.00"},
        {-0.004, "##00.00", "00.00"},
        {1.65, "##00.00", "01.65"},
        {115.151515, "##00.00", "115.15"},
        {-273, "##00.00", "-273.00"},
        {0.4999, "##0000", "0000"},
        {0.5, "##0000", "0001"},
        {-0.5, "##0000", "-0001"},
        {1e20, "##0000", "100000000000000000000"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(FormatNumber(c.value, c.pattern), c.text) << c.value << " " << c.pattern;
    // A single rounds as the decimal it reads as.
    EXPECT_EQ(FormatNumber(2.675f, "##00.00"), "02.68");
    EXPECT_EQ(FormatNumber(-2.675f, "##00.00"), "-02.68");
    // NaN ignores the pattern.
    EXPECT_EQ(FormatNumber(std::nanf(""), "##00.00"), "NaN");
}

TEST(SingleTextTest, GivesTheShortestTextWithAtMostSevenDigits) {
    // Up to seven significant digits, with trailing zeros dropped, so rounding hides the float
    // error in 0.3f + 0.6f. Very small or large values switch to E with a signed two-digit
    // exponent (0.00002, 15000000), while 0.0001 and 1234567 stay plain.
    const std::vector<std::pair<float, const char*>> cases{
        {298.25f, "298.25"},
        {298.0f, "298"},
        {0.0f, "0"},
        {511.75f, "511.75"},
        {0.1f, "0.1"},
        {-12.5f, "-12.5"},
        {300.0f, "300"},
        {1234567.0f, "1234567"},
        {0.3f + 0.6f, "0.9"},
        {1.0f / 3.0f, "0.3333333"},
        {0.0001f, "0.0001"},
        {0.00002f, "2E-05"},
        {15000000.0f, "1.5E+07"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(SingleText(value), text) << value;
}

TEST(HexDigitToBinaryTest, ConvertsUpperCaseHexDigitsOnly) {
    // Single characters 0-9 and A-F convert, while lower case, empty, non-hex and two-character
    // input all give 0000.
    const std::vector<std::pair<const char*, const char*>> cases{
        {"0", "0000"}, {"1", "0001"}, {"5", "0101"}, {"9", "1001"}, {"A", "1010"},  {"C", "1100"},
        {"F", "1111"}, {"a", "0000"}, {"", "0000"},  {"G", "0000"}, {"10", "0000"},
    };
    for (const auto& [digit, bits] : cases)
        EXPECT_EQ(HexDigitToBinary(digit), bits) << digit;
    // Eight bits, most significant first: 0x2C is 0010 then 1100.
    EXPECT_EQ(ByteToBinaryText(0x2C), "00101100");
    EXPECT_EQ(ByteToBinaryText(0x4A), "01001010");
    EXPECT_EQ(ByteToBinaryText(0xFF), "11111111");
}

TEST(RegisterTableTest, NamesTheLoggedRegistersInLogOrder) {
    const std::vector<std::string_view> expected{"DCR",      "CCR", "SCR",  "DTC", "CTC",
                                                 "MODE/WOE", "CLR", "TEMP", "BAT"};
    EXPECT_EQ(std::vector<std::string_view>(LoggingNames.begin(), LoggingNames.end()), expected);
    EXPECT_EQ(AddressText(0x6E), "0x6E");
    // Every step of the cycle reads its row; the table is in grid order.
    for (int row = 1; row <= RegisterRowCount; ++row)
        EXPECT_EQ(RegisterAt(row).row, row);
    EXPECT_EQ(StepRow(2), 16);
    EXPECT_EQ(WriteRowFor(ModeWoeRow), 4);
}

} // namespace
} // namespace quorvel::test
