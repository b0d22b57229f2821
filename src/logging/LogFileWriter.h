#pragma once

#include "platform/Result.h"

#include <functional>
#include <string>
#include <string_view>

namespace quorvel {

// The open log file. Each Write puts all its bytes on the disk or reports why not, so a sample
// that was written survives a crash of the program or the machine. A writer either finishes each
// write before Write returns and reports through its result, or finishes it later and reports a
// failure through the handler of SetOnLateFailure.
class LogFileWriter {
public:
    virtual ~LogFileWriter() = default;
    // Creates the file, or empties an existing one.
    virtual Result Open(const std::string& path) = 0;
    virtual Result Write(std::string_view bytes) = 0;
    // Releases the file whatever the result; a failed close is not retried.
    virtual Result Close() = 0;
    // Where a write that finishes after Write returned reports its failure, on the thread that
    // owns the writer.
    virtual void SetOnLateFailure(std::function<void(const Result&)> /*handler*/) {}
    // Waits for every write handed over; the first failure among them.
    virtual Result Finish() { return {}; }
};

} // namespace quorvel
