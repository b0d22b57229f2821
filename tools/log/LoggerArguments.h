#pragma once

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// How quorvel-log ends; a service manager tells the failures apart by these.
enum LoggerExit : int {
    ExitSuccess = 0,      // stopped by a signal, or the duration ran out
    ExitBadArguments = 2, // nothing was opened
    ExitPortFailure = 3,  // the port could not be opened, or the board gave no ROM ID
    ExitWriteFailure = 4, // the log or the CSV could not be created or written
};

struct LoggerOptions {
    std::string port;
    int intervalSeconds = 10; // the logging interval the program starts with
    // The readings to log, in the data log's order; all nine unless --select names some.
    std::string logRegisterList;
    std::string logPath;
    std::string csvPath; // empty: no CSV
    std::optional<std::int64_t> durationSeconds;
    bool help = false;
    bool version = false;
};

struct LoggerParse {
    LoggerOptions options;
    std::string error; // one line; empty when the arguments are good
};

// Reads the arguments after the program name.
LoggerParse ParseLoggerArguments(const std::vector<std::string>& arguments);

// The longest --duration in seconds, whatever unit it is given in: as long as a run can sensibly be,
// and far inside what the run's deadline holds.
constexpr std::int64_t MaxDurationSeconds = INT32_MAX;

// A duration as written: a whole count (beyond the range of numbers: the largest or smallest) and
// the seconds of its unit.
struct DurationParts {
    std::int64_t count;
    std::int64_t unit;
};
// "72h", "30m", "45s", "2d" or a plain number; nothing when the text is not of that shape.
std::optional<DurationParts> SplitDuration(std::string_view text);

// "72h", "30m", "45s", "2d" or a plain number of seconds; nothing for anything else, zero or more
// than MaxDurationSeconds.
std::optional<std::int64_t> ParseDuration(std::string_view text);

std::string LoggerUsage();

} // namespace quorvel
