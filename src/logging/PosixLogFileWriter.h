#pragma once

#include "logging/LogFileWriter.h"

#include <cstdint>

namespace quorvel {

// The log file on POSIX file descriptors: every Write is flushed to the device with fsync.
class PosixLogFileWriter final : public LogFileWriter {
public:
    PosixLogFileWriter() = default;
    PosixLogFileWriter(const PosixLogFileWriter&) = delete;
    PosixLogFileWriter& operator=(const PosixLogFileWriter&) = delete;
    ~PosixLogFileWriter() override;

    Result Open(const std::string& path) override;
    Result Write(std::string_view bytes) override;
    Result Close() override;

private:
    int m_fd = -1;
    // Bytes known to be on the disk: a failed write is cut back to here so the file never ends
    // in half a line.
    std::int64_t m_committedBytes = 0;
};

} // namespace quorvel
