#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <unistd.h>

namespace quorvel::fuzz {

// Files for the code under test that reads and writes by name. One folder per process, on the
// RAM disk where the machine has one: a run writes millions of small files. The folder goes when
// the process ends normally; after a crash it stays with the file that caused it.
class ScratchFolderOwner {
public:
    ScratchFolderOwner() {
        const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : P_tmpdir;
        m_path = std::string(base) + "/quorvel-fuzz-XXXXXX";
        if (::mkdtemp(m_path.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
    }
    ScratchFolderOwner(const ScratchFolderOwner&) = delete;
    ScratchFolderOwner& operator=(const ScratchFolderOwner&) = delete;
    ~ScratchFolderOwner() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

inline const std::string& ScratchFolder() {
    static const ScratchFolderOwner folder;
    return folder.Path();
}

inline std::string ScratchPath(std::string_view name) {
    return ScratchFolder() + "/" + std::string(name);
}

inline std::string WriteScratchFile(std::string_view name, std::string_view content) {
    std::string path = ScratchPath(name);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(content.data(), static_cast<std::streamsize>(content.size()));
    return path;
}

inline std::string ReadScratchFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace quorvel::fuzz
