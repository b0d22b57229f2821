/*
 * Creates a uniquely named folder under the system's temporary folder with mkdtemp and deletes it
 * with everything in it on destruction. Copying is forbidden, so exactly one object removes each
 * folder.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace quorvel::sim::test {

// A fresh directory under the system's temporary folder, removed with everything in it afterwards.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-sim-test-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, so pattern ends up holding the created path.
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~TempDir() {
        // Errors are ignored, because the destructor must not throw.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

} // namespace quorvel::sim::test
