/*
 * Turns quorvel-log's command line into LoggerOptions. Each valued option takes the next argument:
 * the interval is bounded from 1 to 65, --select names are matched without regard to case and
 * listed in the data log's order, and a duration is split into a count and a unit before it is
 * bounded in seconds. After the loop, --help or --version returns at once; otherwise the port and
 * log are required, the CSV must differ from the log, and a duration must cover at least one
 * interval. The first failure's message goes into LoggerParse.error.
 */
#include "LoggerArguments.h"

#include "logging/LogNames.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdint>

namespace quorvel {
namespace {

// The data log takes whole seconds from 1 to 65, as the Logging Options dialog offers them.
constexpr int MinIntervalSeconds = 1;
constexpr int MaxIntervalSeconds = 65;

// The whole text must be one number: "10s" stops at 's' and fails, as do empty text and values
// beyond int64.
std::optional<std::int64_t> ParseCount(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// The cast to unsigned char keeps toupper defined for bytes above 127.
std::string Upper(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

// The named readings as the data log lists them, in its own order whatever order they were given in.
std::optional<std::string> SelectionList(std::string_view text, std::string& error) {
    // Splits at commas. Because the loop runs while start <= size, "dcr,ccr," yields a final empty
    // piece, which is checked like any other name.
    std::vector<std::string> wanted;
    std::size_t start = 0;
    while (start <= text.size()) {
        // find returns npos for the last piece; min turns that into the text's end.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string name = Upper(text.substr(start, comma - start));
        if (std::find(LogNames.begin(), LogNames.end(), name) == LogNames.end()) {
            error = "--select: unknown reading \"" + name + "\" (see --help)";
            return std::nullopt;
        }
        wanted.push_back(name);
        start = comma + 1;
    }
    // The list is rebuilt by walking LogNames, so a name given twice is listed once, and the given
    // order does not matter.
    std::string list;
    for (std::string_view logName : LogNames)
        if (std::find(wanted.begin(), wanted.end(), logName) != wanted.end())
            list += LogListEntry(logName);
    return list;
}

// The default list of every reading, used until --select replaces it.
std::string AllReadings() {
    std::string list;
    for (std::string_view logName : LogNames)
        list += LogListEntry(logName);
    return list;
}

} // namespace

// A trailing m, h or d sets the unit and is dropped; a trailing s is dropped with unit 1.
// Examples: "90s" gives {90, 1}, "72h" gives {72, 3600}, and "h" alone leaves empty text, so
// nothing.
std::optional<DurationParts> SplitDuration(std::string_view text) {
    std::int64_t unit = 1;
    if (!text.empty()) {
        switch (text.back()) {
        case 'm':
            unit = 60;
            break;
        case 'h':
            unit = 3600;
            break;
        case 'd':
            unit = 86400;
            break;
        default:
            break;
        }
        if (unit != 1 || text.back() == 's')
            text.remove_suffix(1);
    }
    std::int64_t count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (text.empty() || end != text.data() + text.size())
        return std::nullopt;
    // An out-of-range count saturates instead of failing. A huge count then reads as too long, not
    // as malformed, and a huge negative count is refused by the callers' count check.
    if (error == std::errc::result_out_of_range)
        count = text.front() == '-' ? INT64_MIN : INT64_MAX;
    else if (error != std::errc())
        return std::nullopt;
    return DurationParts{count, unit};
}

std::optional<std::int64_t> ParseDuration(std::string_view text) {
    // One limit in seconds whatever the unit, checked before multiplying so nothing overflows.
    const std::optional<DurationParts> parts = SplitDuration(text);
    // The limit is divided by the unit, so the product cannot overflow. Example: for "7d",
    // 2147483647 / 86400 = 24855, 7 is within it, and the result is 604800.
    if (!parts || parts->count <= 0 || parts->count > MaxDurationSeconds / parts->unit)
        return std::nullopt;
    return parts->count * parts->unit;
}

LoggerParse ParseLoggerArguments(const std::vector<std::string>& arguments) {
    LoggerParse parse;
    LoggerOptions& o = parse.options;
    // Every reading is logged unless --select names some.
    o.logRegisterList = AllReadings();
    // Returns a copy of the parse with the message set; the options may hold values read before
    // the failure.
    auto fail = [&](std::string message) {
        parse.error = std::move(message);
        return parse;
    };
    std::string durationText;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        // --help and --version are flags only; parsing goes on, so an unknown option after them
        // still fails.
        if (option == "--help" || option == "-h") {
            o.help = true;
            continue;
        }
        if (option == "--version") {
            o.version = true;
            continue;
        }
        static constexpr std::array<std::string_view, 6> Valued{"--port", "--interval", "--select",
                                                                "--log",  "--csv",      "--duration"};
        if (std::find(Valued.begin(), Valued.end(), option) == Valued.end())
            return fail("unknown option \"" + option + "\" (see --help)");
        // A value that looks like an option is taken as the value: "--port --log" sets the port to
        // "--log".
        if (i + 1 >= arguments.size() || arguments[i + 1].empty())
            return fail(option + " needs a value");
        const std::string& value = arguments[++i];
        if (option == "--port") {
            o.port = value;
        } else if (option == "--interval") {
            const std::optional<std::int64_t> seconds = ParseCount(value);
            if (!seconds || *seconds < MinIntervalSeconds || *seconds > MaxIntervalSeconds)
                return fail("--interval: \"" + value + "\" is not a whole number of seconds from 1 to 65");
            o.intervalSeconds = static_cast<int>(*seconds);
        } else if (option == "--select") {
            std::string error;
            const std::optional<std::string> list = SelectionList(value, error);
            if (!list)
                return fail(error);
            o.logRegisterList = *list;
        } else if (option == "--log") {
            o.logPath = value;
        } else if (option == "--csv") {
            o.csvPath = value;
        } else {
            // Two steps: SplitDuration tells a malformed or non-positive duration apart from
            // ParseDuration's too-long refusal, and each gets its own message.
            const std::optional<DurationParts> parts = SplitDuration(value);
            if (!parts || parts->count <= 0)
                return fail("--duration: \"" + value + "\" is not a duration such as 90s, 30m, 72h or 7d");
            o.durationSeconds = ParseDuration(value);
            if (!o.durationSeconds)
                return fail("--duration: \"" + value + "\" is longer than the longest run, " +
                            std::to_string(MaxDurationSeconds) + " seconds (about 68 years)");
            // Kept as written for the interval check after the loop.
            durationText = value;
        }
    }
    // Returns before the required-option checks, so "--help" alone succeeds.
    if (o.help || o.version)
        return parse;
    if (o.port.empty())
        return fail("--port DEVICE is required");
    if (o.logPath.empty())
        return fail("--log FILE.LOG is required");
    if (!o.csvPath.empty() && o.csvPath == o.logPath)
        return fail("--csv must name a file other than the log");
    // Example: --interval 60 --duration 30s gives 30 < 60, so no sample would ever be written.
    if (o.durationSeconds && *o.durationSeconds < o.intervalSeconds)
        return fail("--duration: \"" + durationText + "\" is shorter than one interval of " +
                    std::to_string(o.intervalSeconds) + " seconds, so the log would hold no sample");
    return parse;
}

std::string LoggerUsage() {
    std::string names;
    // Joins LogNames with commas for the usage text.
    for (std::string_view logName : LogNames)
        names += (names.empty() ? "" : ",") + std::string(logName);
    return "Usage: quorvel-log --port DEVICE [--interval S] [--select DCR,CCR,...] --log FILE.LOG\n"
           "                   [--csv FILE.csv] [--duration 72h]\n"
           "\n"
           "Polls the Quorvel chip through the interface board on DEVICE as the register page does\n"
           "and writes the data log (and, if asked, its CSV) as the program's File > Start Data Log would.\n"
           "\n"
           "  --port DEVICE     serial device of the interface board, e.g. /dev/ttyUSB0\n"
           "  --interval S      seconds between samples, a whole number from 1 to 65 (default 10)\n"
           "  --select LIST     readings to log, comma separated, from\n"
           "                    " +
           names +
           " (default: all of them)\n"
           "  --log FILE.LOG    the data log; an existing file is replaced\n"
           "  --csv FILE.csv    also write the same samples as CSV to this file\n"
           "  --duration D      stop after D of logging: 90s, 30m, 72h, 7d or plain seconds, at least\n"
           "                    one interval and at most 2147483647 seconds (default: run until stopped)\n"
           "  --help            show this text\n"
           "  --version         show the version\n"
           "\n"
           "SIGINT, SIGTERM and SIGHUP close both files with every whole line kept, and the port.\n"
           "Exit status: 0 stopped or duration over, 2 bad arguments, 3 port failure (not opened, or no\n"
           "valid ROM ID from the board), 4 write failure (log or CSV not created or not written).\n";
}

} // namespace quorvel
