#include "StateFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::sim {

namespace {

constexpr const char* kHeader = "# quorvel-sim state: RAM and flash pages 0-2, 32 hex bytes each";

MemoryPage* PageByName(ChipMemory& memory, const std::string& name) {
    if (name == "ram")
        return &memory.ram;
    for (int page = 0; page < FlashPageCount; ++page)
        if (name == "flash" + std::to_string(page))
            return &memory.flash[page];
    return nullptr;
}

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
    std::string extra;
    return !(fields >> extra);
}

void WritePage(std::FILE* file, const char* name, const MemoryPage& page) {
    std::fprintf(file, "%s", name);
    for (std::uint8_t byte : page)
        std::fprintf(file, " %02X", byte);
    std::fprintf(file, "\n");
}

} // namespace

StateLoad LoadState(const std::string& path, ChipMemory& memory, std::string& error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 && errno == ENOENT)
        return StateLoad::Missing;
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return StateLoad::Invalid;
    }
    ChipMemory loaded = memory;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        std::istringstream fields(line);
        std::string name;
        if (!(fields >> name) || name[0] == '#')
            continue;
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
    ok = std::fclose(file) == 0 && ok;
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0)
        ok = false;
    if (!ok) {
        error = path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
    }
    return ok;
}

} // namespace quorvel::sim
