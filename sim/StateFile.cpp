/*
 * Keeps the chip's RAM and flash pages as text. LoadState first checks the path with stat, then
 * reads the whole file, parses each line into a copy of the memory and hands the copy back only if
 * every line was valid. SaveState writes a header, one line for RAM and one line per flash page to
 * a pid-suffixed file beside the target, then renames it over the target.
 */
#include "StateFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::sim {

namespace {

// SaveState writes this as the first line, and LoadState skips it like any other line starting
// with '#'.
constexpr const char* kHeader = "# quorvel-sim state: RAM and flash pages 0-2, 32 hex bytes each";

// Names must match exactly, so "Flash0" or a page number past FlashPageCount gives null, and
// LoadState reports that line.
MemoryPage* PageByName(ChipMemory& memory, const std::string& name) {
    if (name == "ram")
        return &memory.ram;
    for (int page = 0; page < FlashPageCount; ++page)
        if (name == "flash" + std::to_string(page))
            return &memory.flash[page];
    return nullptr;
}

// Each token must be exactly two hex digits in either case. For example, "7f" becomes (7 << 4) |
// 15 = 127. Too few tokens or a bad digit rejects the line.
bool ParsePage(std::istringstream& fields, MemoryPage& page) {
    for (std::uint8_t& byte : page) {
        std::string token;
        if (!(fields >> token) || token.size() != 2)
            return false;
        unsigned value = 0;
        for (char c : token) {
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= static_cast<unsigned>(c - '0');
            else if (c >= 'A' && c <= 'F')
                value |= static_cast<unsigned>(c - 'A' + 10);
            else if (c >= 'a' && c <= 'f')
                value |= static_cast<unsigned>(c - 'a' + 10);
            else
                return false;
        }
        byte = static_cast<std::uint8_t>(value);
    }
    // A token after the last byte makes the line invalid rather than being ignored.
    std::string extra;
    return !(fields >> extra);
}

std::string NotARegularFile(const std::string& path) {
    return path + ": not a regular file; --state takes a regular file or a name not yet in use";
}

// The whole file as text, read through a descriptor opened without waiting: a FIFO named by
// mistake must not hold up the board's start, where the shutdown signal cannot reach it.
bool ReadRegularFile(const std::string& path, std::string& text, std::string& error) {
    // With O_NONBLOCK, opening a FIFO returns at once instead of waiting for a writer. With
    // O_NOCTTY, a terminal cannot become the controlling terminal.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    // The type is checked again on the open descriptor, because the name may have been replaced
    // since LoadState's stat.
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!ok)
        error = NotARegularFile(path);
    char buffer[4096];
    // A read interrupted by a signal is retried. Any other error ends the loop with ok false, and
    // the descriptor is still closed.
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            error = path + ": " + std::strerror(errno);
            ok = false;
        }
    }
    ::close(fd);
    return ok;
}

void WritePage(std::FILE* file, const char* name, const MemoryPage& page) {
    // Each byte is written as a space and two upper-case hex digits, which is the form ParsePage
    // reads back.
    std::fprintf(file, "%s", name);
    for (std::uint8_t byte : page)
        std::fprintf(file, " %02X", byte);
    std::fprintf(file, "\n");
}

} // namespace

StateLoad LoadState(const std::string& path, ChipMemory& memory, std::string& error) {
    // Decided before anything is opened: opening a device can have effects of its own.
    struct stat info {};
    // A missing file is not an error: the chip keeps its memory, and the first save creates the
    // file.
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return StateLoad::Missing;
        error = path + ": " + std::strerror(errno);
        return StateLoad::Invalid;
    }
    if (!S_ISREG(info.st_mode)) {
        error = NotARegularFile(path);
        return StateLoad::Invalid;
    }
    std::string text;
    if (!ReadRegularFile(path, text, error))
        return StateLoad::Invalid;
    std::istringstream in(text);
    // Parsing into a copy means a bad line halfway through leaves the caller's memory untouched.
    ChipMemory loaded = memory;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        std::istringstream fields(line);
        std::string name;
        // A blank or whitespace-only line fails the extraction, so name is never empty when
        // name[0] is read.
        if (!(fields >> name) || name[0] == '#')
            continue;
        // If a page is named twice, the later line wins, because each line overwrites the same
        // page in the copy.
        MemoryPage* page = PageByName(loaded, name);
        if (page == nullptr || !ParsePage(fields, *page)) {
            error = path + ":" + std::to_string(lineNumber) +
                    ": expected ram, flash0, flash1 or flash2 and 32 hex bytes";
            return StateLoad::Invalid;
        }
    }
    memory = loaded;
    return StateLoad::Loaded;
}

bool SaveState(const std::string& path, const ChipMemory& memory, std::string& error) {
    // The rename below would put a regular file in place of whatever the name leads to.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        error = NotARegularFile(path);
        return false;
    }
    // The pid suffix keeps two boards that share a state path from writing the same temporary
    // file.
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    std::FILE* file = std::fopen(temporary.c_str(), "w");
    if (file == nullptr) {
        error = temporary + ": " + std::strerror(errno);
        return false;
    }
    std::fprintf(file, "%s\n", kHeader);
    WritePage(file, "ram", memory.ram);
    for (int page = 0; page < FlashPageCount; ++page)
        WritePage(file, ("flash" + std::to_string(page)).c_str(), memory.flash[page]);

    // No fsync: the rename already keeps a crashed or killed board from leaving half a file, and
    // flushing to disk on every programmed byte would make replies late.
    bool ok = std::fflush(file) == 0;
    // fclose runs even when fflush has failed, so the stream is always released, and both calls
    // must succeed.
    ok = std::fclose(file) == 0 && ok;
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0)
        ok = false;
    if (!ok) {
        // errno here comes from whichever step failed. Removing the temporary means no stray file
        // is left beside the target.
        error = path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
    }
    return ok;
}

} // namespace quorvel::sim
