#pragma once

#include "platform/Result.h"

#include <string>
#include <string_view>

namespace quorvel {

// The open log file. Each Write either puts all its bytes on the disk before it returns or
// reports why not, so a sample that was written survives a crash of the program or the machine.
class LogFileWriter {
public:
    virtual ~LogFileWriter() = default;
    // Creates the file, or empties an existing one.
    virtual Result Open(const std::string& path) = 0;
    virtual Result Write(std::string_view bytes) = 0;
    // Releases the file whatever the result; a failed close is not retried.
    virtual Result Close() = 0;
};

} // namespace quorvel
