/*
 * Turns command-line arguments into SimOptions. Each option that takes a value maps to a setter
 * that parses it, checks its range and stores it in the options object, and the loop accepts both
 * --name=value and --name value. The first unknown option, missing value or rejected value stops
 * parsing, puts a message in error and returns no options. --help and --version only set flags, so
 * parsing goes on past them.
 */
#include "Options.h"

#include <charconv>
#include <functional>
#include <limits>
#include <map>

namespace quorvel::sim {

namespace {

// Beyond this a wake-up would have to simulate hours of chip time at once.
constexpr double kMaxSpeed = 10000.0;
// RAM and the two addressable flash pages end here; above are the registers and the ROM ID.
constexpr unsigned kLastMemoryAddress = 0x5F;

// The whole text must be used up, so "12x", " 12" and the empty string fail, and from_chars
// refuses a leading '+'.
template <typename Number> bool ParseNumber(const std::string& text, Number& out) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    auto [end, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && end == last;
}

// A count may be 0; only negative values are refused.
bool ParseCount(const std::string& text, int& out) {
    return ParseNumber(text, out) && out >= 0;
}

// One or two hex digits, "0x" allowed, naming a RAM or flash byte.
bool ParseMemoryAddress(std::string text, std::uint8_t& out) {
    // The prefix is stripped only when digits follow it, so a bare "0x" stays and does not parse
    // in full.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.erase(0, 2);
    unsigned value = 0;
    const char* last = text.data() + text.size();
    auto [end, ec] = std::from_chars(text.data(), last, value, 16);
    // At most two hex digits, up to 0x5F: "3C" and "0x3c" give 60, while "60" is too high and
    // "060" is too long.
    if (text.empty() || text.size() > 2 || ec != std::errc() || end != last || value > kLastMemoryAddress)
        return false;
    out = static_cast<std::uint8_t>(value);
    return true;
}

// "3C" or "3C-5F".
bool ParseAddressRange(const std::string& text, std::optional<AddressRange>& out) {
    // Without a dash, substr(0, npos) is the whole text and the range is that one address; "3C-"
    // fails on its empty second half and "5F-3C" fails because it runs backwards.
    const auto dash = text.find('-');
    AddressRange range;
    if (!ParseMemoryAddress(text.substr(0, dash), range.first))
        return false;
    range.last = range.first;
    if (dash != std::string::npos && !ParseMemoryAddress(text.substr(dash + 1), range.last))
        return false;
    if (range.last < range.first)
        return false;
    out = range;
    return true;
}

// A chip address, decimal ("127") or hex ("0x7F"), with ":K" for only its first K frames.
bool ParseDropAddress(const std::string& text, FaultOptions& faults) {
    // Example: "0x7F:1" gives address 127 with count 1, "127" gives 127 with count 0 (every
    // frame), and "127:0" or a value above 255 is refused.
    const auto colon = text.find(':');
    std::string address = text.substr(0, colon);
    int base = 10;
    if (address.size() > 2 && address[0] == '0' && (address[1] == 'x' || address[1] == 'X')) {
        address.erase(0, 2);
        base = 16;
    }
    int value = 0;
    const char* last = address.data() + address.size();
    auto [end, ec] = std::from_chars(address.data(), last, value, base);
    if (address.empty() || ec != std::errc() || end != last || value < 0 || value > 0xFF)
        return false;
    int count = 0;
    if (colon != std::string::npos && (!ParseCount(text.substr(colon + 1), count) || count == 0))
        return false;
    // Both fields are written only after every check has passed, so a rejected value leaves the
    // faults already set unchanged.
    faults.dropAddress = value;
    faults.dropAddressCount = count;
    return true;
}

} // namespace

std::optional<SimOptions> ParseOptions(std::span<const std::string> args, std::string& error) {
    SimOptions options;
    using Setter = std::function<bool(const std::string&)>;
    // Each setter writes through the captured options and returns whether the value was accepted;
    // if an option is given twice, the later one wins.
    const std::map<std::string, Setter> valued{
        {"--link",
         [&](const std::string& v) {
             options.linkPath = v;
             return !v.empty();
         }},
        {"--state",
         [&](const std::string& v) {
             options.statePath = v;
             return !v.empty();
         }},
        {"--speed",
         [&](const std::string& v) {
             // Comparisons with NaN are false, so "nan" parses but is refused, and "inf" fails the
             // upper bound.
             return ParseNumber(v, options.speed) && options.speed > 0.0 && options.speed <= kMaxSpeed;
         }},
        {"--seed", [&](const std::string& v) { return ParseNumber(v, options.seed); }},
        {"--drop-every", [&](const std::string& v) { return ParseCount(v, options.faults.dropEvery); }},
        {"--drop-rate",
         [&](const std::string& v) {
             // Both ends of 0..1 are accepted.
             return ParseNumber(v, options.faults.dropRate) && options.faults.dropRate >= 0.0 &&
                    options.faults.dropRate <= 1.0;
         }},
        {"--corrupt-sync-every",
         [&](const std::string& v) { return ParseCount(v, options.faults.corruptSyncEvery); }},
        {"--delay-ms", [&](const std::string& v) { return ParseCount(v, options.faults.delayMilliseconds); }},
        {"--split-gap-ms",
         [&](const std::string& v) { return ParseCount(v, options.faults.splitGapMilliseconds); }},
        {"--noise-every", [&](const std::string& v) { return ParseCount(v, options.faults.noiseEvery); }},
        {"--vanish-after-frames",
         [&](const std::string& v) { return ParseCount(v, options.faults.vanishAfterFrames); }},
        {"--return-after-ms",
         [&](const std::string& v) { return ParseCount(v, options.faults.returnAfterMilliseconds); }},
        {"--quiet-after-frames",
         [&](const std::string& v) { return ParseCount(v, options.faults.quietAfterFrames); }},
        {"--quiet-for-ms",
         [&](const std::string& v) { return ParseCount(v, options.faults.quietForMilliseconds); }},
        {"--drop-address", [&](const std::string& v) { return ParseDropAddress(v, options.faults); }},
        {"--ignore-writes", [&](const std::string& v) { return ParseAddressRange(v, options.ignoreWrites); }},
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        // These are matched before the split at '=', so --help=yes is reported as an unknown
        // --help.
        if (name == "--help" || name == "-h") {
            options.help = true;
            continue;
        }
        if (name == "--version") {
            options.version = true;
            continue;
        }
        std::optional<std::string> value;
        // Only the first '=' splits, so --link=a=b sets the link to "a=b".
        if (const auto equals = name.find('='); equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        const auto setter = valued.find(name);
        // The message names the option without any value given after '='.
        if (setter == valued.end()) {
            error = "unknown option " + name;
            return std::nullopt;
        }
        if (!value) {
            // Otherwise the next argument is taken as the value, and the loop skips past it.
            if (i + 1 >= args.size()) {
                error = name + " needs a value";
                return std::nullopt;
            }
            value = args[++i];
        }
        // A setter may already have stored part of a rejected value, but returning nullopt throws
        // away the whole options object.
        if (!setter->second(*value)) {
            error = "invalid value for " + name + ": " + *value;
            return std::nullopt;
        }
    }
    // Each setter checks only its own value, so options that only make sense together, such as
    // --return-after-ms with --vanish-after-frames, are accepted alone and in any order.
    return options;
}

std::string HelpText() {
    // This text is kept in step with the setter map by hand: an option added there shows up here
    // only if it is written here too.
    return R"(Usage: quorvel-sim [options]

Simulated serial interface board with a Quorvel battery monitor chip behind it. Opens a
pseudo-terminal, prints its device path as the first line of standard output and answers
the board's five-byte command frames ('P' read, 'Q' write, 'R' bus reset) on it.
Ends on SIGINT or SIGTERM, and then reports on standard error how many frames it received.

Options:
  --link PATH               make PATH a symbolic link to the device (a symlink already there
                            is replaced; the link is removed again on exit)
  --state FILE              load RAM and flash pages 0-2 from FILE if it exists; save them
                            there on exit and after every flash programming or transfer
                            (FILE is a regular file or a new name; a device, FIFO or folder
                            is refused)
  --speed FACTOR            simulated seconds per real second (default 1, at most 10000);
                            e.g. 120 makes an hour of charging pass in 30 seconds
  --seed N                  seed for reading noise and random faults (default 1)
  --help                    show this text and exit
  --version                 show the version and exit

Fault injection ("every N" hits frame N, 2N, 3N, ...; 0 turns a fault off):
  --drop-every N            send no reply to every Nth frame (the frame is still carried out)
  --drop-rate P             send no reply with probability P (0..1), from the seeded generator
  --corrupt-sync-every N    send 0x55 instead of the sync byte 0xAA in every Nth reply
  --delay-ms N              send each reply N ms after its frame arrived
  --split-gap-ms N          send each reply in two-byte pieces, N ms apart
  --noise-every N           send one to three noise bytes (never 0xAA) before every Nth reply
  --vanish-after-frames N   after answering N frames, disappear like an unplugged board:
                            close the device, remove the link and exit
  --return-after-ms M       with --vanish-after-frames: instead of exiting, come back M ms
                            later on a new pseudo-terminal, with the link (--link) pointing at
                            it again, the same chip behind it, and print the new device path
                            as another line of standard output; the board vanishes only once
  --quiet-after-frames N    after answering N frames, answer nothing and carry nothing out, as
                            an unpowered board or one whose pack was pulled off
  --quiet-for-ms M          with --quiet-after-frames: answer again M ms after going quiet
                            (without it the board stays quiet)
  --drop-address A[:K]      send no reply to the reads and writes of chip address A (decimal,
                            or hex as 0x7F; the frame is still carried out); with :K only to
                            the first K of them, e.g. 0x7F:1 loses the ROM ID's last byte once
  --ignore-writes RANGE     the chip keeps the bytes at these RAM or flash addresses whatever
                            is written or programmed there, while the board answers every
                            frame as usual; RANGE is one hex address or FIRST-LAST within
                            00-5F, e.g. 45 or 3C-5F
)";
}

} // namespace quorvel::sim
