#pragma once

#include <string>
#include <string_view>

namespace quorvel {

struct LogFileResult {
    bool ok = true;
    int errorNumber = 0;     // errno of the failure, 0 when ok
    std::string description; // the system's description of the failure
};

// The open log file. Each Write either puts all its bytes on the disk before it returns or
// reports why not, so a sample that was written survives a crash of the program or the machine.
class LogFileWriter {
public:
    virtual ~LogFileWriter() = default;
    // Creates the file, or empties an existing one.
    virtual LogFileResult Open(const std::string& path) = 0;
    virtual LogFileResult Write(std::string_view bytes) = 0;
    // Releases the file whatever the result; a failed close is not retried.
    virtual LogFileResult Close() = 0;
};

} // namespace quorvel
