#include "logging/PosixLogFileWriter.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {
namespace {

Result Failure(int errorNumber) {
    return {errorNumber, std::strerror(errorNumber)};
}

// A new file's name is only safe from a power cut once its folder has reached the disk as well.
void SyncFolderOf(const std::string& path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty())
        folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

PosixLogFileWriter::~PosixLogFileWriter() {
    Close();
}

Result PosixLogFileWriter::Open(const std::string& path) {
    Close();
    // Non-blocking only for the open itself: a named pipe without a reader then fails at once
    // (ENXIO) instead of freezing the user interface until someone reads it.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0)
        return Failure(errno);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        SyncFolderOf(path);
    m_fd = fd;
    m_committedBytes = 0;
    return {};
}

Result PosixLogFileWriter::Write(std::string_view bytes) {
    if (m_fd < 0)
        return Failure(EBADF);
    // A file deleted while open (itself, or with its folder) still takes writes, into a file no
    // name leads to any more: that is no log, so the write fails as for a file not found.
    struct stat info {};
    if (::fstat(m_fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 0)
        return Failure(ENOENT);
    std::size_t written = 0;
    int failure = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failure = errno;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    // Devices and pipes cannot be synchronised (EINVAL, EROFS); what they took is as written as it gets.
    if (failure == 0 && ::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS)
        failure = errno;
    if (failure != 0) {
        // Take back the part of the line that did get out, so the file ends with the last whole
        // sample (does nothing on devices, which cannot be cut).
        if (written > 0 && ::ftruncate(m_fd, m_committedBytes) == 0) {
            ::lseek(m_fd, m_committedBytes, SEEK_SET);
            ::fsync(m_fd);
        }
        return Failure(failure);
    }
    m_committedBytes += static_cast<std::int64_t>(bytes.size());
    return {};
}

Result PosixLogFileWriter::Close() {
    if (m_fd < 0)
        return {};
    const int fd = m_fd;
    m_fd = -1;
    // The descriptor is gone after close whatever it returns; EINTR does not mean the data is lost,
    // since every line was already synchronised.
    if (::close(fd) != 0 && errno != EINTR)
        return Failure(errno);
    return {};
}

} // namespace quorvel
