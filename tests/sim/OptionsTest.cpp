/*
 * Checks the simulator's command-line parsing: the defaults, that options take either "--name
 * value" or "--name=value", that bad input is refused with a reason, the hex syntax of
 * --ignore-writes, and that the help text and manual page name every option. Parse wraps
 * ParseOptions and, when asked, hands back its error text.
 */
#include "Options.h"

#include "support/ManualPage.h"

#include <gtest/gtest.h>

namespace quorvel::sim::test {
namespace {

// The error text is copied out only when errorOut is given, so callers that need only the result
// can leave it null.
std::optional<SimOptions> Parse(std::vector<std::string> args, std::string* errorOut = nullptr) {
    std::string error;
    auto options = ParseOptions(args, error);
    if (errorOut)
        *errorOut = error;
    return options;
}

// With no arguments: speed 1.0, seed 1, no link or state path, and default FaultOptions, which
// inject no faults.
TEST(Options, DefaultsServeACleanBoardAtRealTime) {
    const auto options = Parse({});
    ASSERT_TRUE(options);
    EXPECT_EQ(options->speed, 1.0);
    EXPECT_EQ(options->seed, 1u);
    EXPECT_TRUE(options->linkPath.empty());
    EXPECT_TRUE(options->statePath.empty());
    EXPECT_EQ(options->faults, FaultOptions{});
    EXPECT_FALSE(options->help);
}

// Alternates the two spellings. --drop-address takes address:count, here 0x7F with count 1.
TEST(Options, EveryOptionCombinesInEitherSpelling) {
    const auto options = Parse({"--link",
                                "/tmp/port",
                                "--state=/tmp/s",
                                "--speed",
                                "120",
                                "--seed=9",
                                "--drop-every",
                                "4",
                                "--drop-rate=0.5",
                                "--corrupt-sync-every",
                                "3",
                                "--delay-ms=20",
                                "--split-gap-ms",
                                "7",
                                "--noise-every=5",
                                "--vanish-after-frames",
                                "11",
                                "--return-after-ms=250",
                                "--quiet-after-frames",
                                "40",
                                "--quiet-for-ms=9000",
                                "--drop-address",
                                "0x7F:1"});
    ASSERT_TRUE(options);
    EXPECT_EQ(options->linkPath, "/tmp/port");
    EXPECT_EQ(options->statePath, "/tmp/s");
    EXPECT_EQ(options->speed, 120.0);
    EXPECT_EQ(options->seed, 9u);
    EXPECT_EQ(options->faults, (FaultOptions{.dropEvery = 4,
                                             .dropRate = 0.5,
                                             .corruptSyncEvery = 3,
                                             .delayMilliseconds = 20,
                                             .splitGapMilliseconds = 7,
                                             .noiseEvery = 5,
                                             .vanishAfterFrames = 11,
                                             .returnAfterMilliseconds = 250,
                                             .quietAfterFrames = 40,
                                             .quietForMilliseconds = 9000,
                                             .dropAddress = 0x7F,
                                             .dropAddressCount = 1}));
}

class BadArguments : public ::testing::TestWithParam<std::vector<std::string>> {};

// Each argument list must give no options and a non-empty error.
TEST_P(BadArguments, AreRejectedWithAReason) {
    std::string error;
    EXPECT_FALSE(Parse(GetParam(), &error));
    EXPECT_FALSE(error.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadArguments,
    ::testing::Values(std::vector<std::string>{"--speed", "0"}, std::vector<std::string>{"--speed", "fast"},
                      std::vector<std::string>{"--drop-rate", "1.5"},
                      std::vector<std::string>{"--drop-every", "-1"},
                      std::vector<std::string>{"--delay-ms", "10ms"},
                      std::vector<std::string>{"--seed", "-3"}, std::vector<std::string>{"--link"},
                      std::vector<std::string>{"--drop-address", "0x100"},
                      std::vector<std::string>{"--drop-address", "0x6D:0"},
                      std::vector<std::string>{"--drop-address", "7F"},
                      std::vector<std::string>{"--quiet-for-ms", "-5"}, std::vector<std::string>{"--link="},
                      std::vector<std::string>{"--bogus"}, std::vector<std::string>{"/dev/ttyS0"}));

// Hex with or without 0x, in any case, either as one address or as an inclusive low-high range. A
// single address becomes a range of itself.
TEST(Options, IgnoreWritesTakesOneHexAddressOrARangeOfRamAndFlash) {
    struct Case {
        const char* text;
        std::optional<AddressRange> expected; // empty: refused
    };
    // Refused: 60 (past 0x5F), a reversed range, an empty value, a non-hex digit, a missing range
    // end, and the three-digit 020.
    const Case cases[] = {
        {"45", AddressRange{0x45, 0x45}},
        {"3c-5F", AddressRange{0x3C, 0x5F}},
        {"0x0-0x1f", AddressRange{0, 0x1F}},
        {"5F", AddressRange{0x5F, 0x5F}},
        {"60", std::nullopt},
        {"30-20", std::nullopt},
        {"", std::nullopt},
        {"3G", std::nullopt},
        {"20-", std::nullopt},
        {"020", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto options = Parse({"--ignore-writes", c.text});
        ASSERT_EQ(options.has_value(), c.expected.has_value()) << c.text;
        if (options) {
            EXPECT_EQ(options->ignoreWrites, c.expected) << c.text;
        }
    }
    // Without the option, ignoreWrites stays empty.
    EXPECT_FALSE(Parse({})->ignoreWrites);
}

// --help and --version may be given together and both set their flags. Every listed name must
// appear in both the help text and the manual page.
TEST(Options, HelpAndManualPageDocumentEveryOption) {
    const auto options = Parse({"--help", "--version"});
    ASSERT_TRUE(options);
    EXPECT_TRUE(options->help);
    EXPECT_TRUE(options->version);
    const std::string help = HelpText();
    const std::string manual = quorvel::test::ManualPageText("quorvel-sim");
    ASSERT_FALSE(manual.empty());
    for (const char* name : {"--link", "--state", "--speed", "--seed", "--help", "--version", "--drop-every",
                             "--drop-rate", "--corrupt-sync-every", "--delay-ms", "--split-gap-ms",
                             "--noise-every", "--vanish-after-frames", "--return-after-ms",
                             "--quiet-after-frames", "--quiet-for-ms", "--drop-address", "--ignore-writes"}) {
        EXPECT_NE(help.find(name), std::string::npos) << name;
        EXPECT_NE(manual.find(name), std::string::npos) << name << " is missing from the manual page";
        // Each option other than --help and --version must parse with the value "1", so nothing
        // can be documented without being parsed.
        EXPECT_TRUE(name == std::string("--help") || name == std::string("--version") || Parse({name, "1"}))
            << name << " is documented but not parsed";
    }
}

} // namespace
} // namespace quorvel::sim::test
