#include "platform/SerialLock.h"

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace quorvel {
namespace {

// The serial layer's own search order for the folder of its lock files.
constexpr std::array<const char*, 8> LockFolders{"/var/lock",         "/etc/locks", "/var/spool/locks",
                                                 "/var/spool/uucp",   "/tmp",       "/var/tmp",
                                                 "/var/lock/lockdev", "/run/lock"};

// A process that has ended but whose parent has not yet collected it still answers kill(); it holds
// nothing any more, so it counts as gone.
bool ProcessRuns(pid_t pid) {
    if (::kill(pid, 0) != 0 && errno == ESRCH)
        return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t nameEnd = line.rfind(')');
    return nameEnd == std::string::npos || nameEnd + 2 >= line.size() || line[nameEnd + 2] != 'Z';
}

std::string ThisHost() {
    std::array<char, 256> name{};
    if (::gethostname(name.data(), name.size() - 1) != 0)
        return {};
    return name.data();
}

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") + 1 - first);
}

// Whether the running process `pid` is the owner a lock names, or one that got the number after the
// owner died. Where its descriptors may be read, it owns the lock only if one of them is the device;
// otherwise a lock that names its program must name this one (the kernel keeps 15 characters of a
// name), and one that does not is taken to be its own.
bool StillTheOwner(pid_t pid, const std::string& device, const std::string& program) {
    struct stat wanted {};
    const std::filesystem::path descriptors = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code error;
    std::filesystem::directory_iterator entries(descriptors, error);
    if (!error && ::stat(device.c_str(), &wanted) == 0) {
        for (const std::filesystem::directory_entry& entry : entries) {
            struct stat held {};
            if (::stat(entry.path().c_str(), &held) == 0 && S_ISCHR(held.st_mode) &&
                held.st_rdev == wanted.st_rdev)
                return true;
        }
        return false;
    }
    if (program.empty())
        return true;
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string running;
    if (!std::getline(comm, running) || running.empty())
        return true;
    return program.substr(program.find_last_of('/') + 1).substr(0, 15) == running;
}

} // namespace

std::string CanonicalDevicePath(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return path;
    std::string canonical(resolved);
    std::free(resolved);
    return canonical;
}

std::string SerialLockFilePath(const std::string& device) {
    std::string name = device.starts_with("/dev/") ? device.substr(5) : device;
    for (char& c : name)
        if (c == '/')
            c = '_';
    for (const char* folder : LockFolders) {
        std::string file = std::string(folder) + "/LCK.." + name;
        if (::access(folder, R_OK) != 0)
            continue;
        if (::access(file.c_str(), F_OK) == 0 || ::access(folder, W_OK) == 0)
            return file;
    }
    return {};
}

pid_t LockFileOwner(const std::string& lockFile) {
    std::ifstream file(lockFile);
    std::string line;
    if (!file || !std::getline(file, line))
        return 0;
    const std::string digits = Trimmed(line);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9)
        return 0;
    return static_cast<pid_t>(std::stol(digits));
}

pid_t FlockHolder(const std::string& device) {
    struct stat info {};
    if (::stat(device.c_str(), &info) != 0)
        return 0;
    // Lines such as "3: FLOCK  ADVISORY  WRITE 1234 00:05:87 0 EOF", the file as
    // major:minor:inode of the file system that holds the node, in hexadecimal for the numbers.
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string id, kind, mode, access, where;
        long pid = 0;
        if (!(fields >> id >> kind))
            continue;
        if (kind == "->") // a waiter, listed under the lock it waits for
            fields >> kind;
        if (!(fields >> mode >> access >> pid >> where) || kind != "FLOCK")
            continue;
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        if (std::sscanf(where.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3)
            continue;
        if (major == ::major(info.st_dev) && minor == ::minor(info.st_dev) && inode == info.st_ino &&
            pid != ::getpid())
            return static_cast<pid_t>(pid);
    }
    return 0;
}

std::string ProcessText(pid_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    const std::string process = "process " + std::to_string(pid);
    return name.empty() ? process : name + " (" + process + ")";
}

LockCheck TakeOverStaleLock(const std::string& device) {
    LockCheck check;
    check.lockFile = SerialLockFilePath(device);
    if (check.lockFile.empty())
        return check;
    check.owner = LockFileOwner(check.lockFile);
    if (check.owner <= 0)
        return {}; // no lock, or one the serial layer judges by its age
    // The serial layer's own format goes on with the owner's program name and its host; the UUCP one
    // ends after the number.
    std::ifstream file(check.lockFile);
    std::string line, program, host;
    std::getline(file, line);
    std::getline(file, program);
    std::getline(file, host);
    if (!Trimmed(host).empty() && Trimmed(host) != ThisHost())
        return {};
    if (ProcessRuns(check.owner) && StillTheOwner(check.owner, device, Trimmed(program))) {
        check.state = LockState::HeldAlive;
        return check;
    }
    if (::unlink(check.lockFile.c_str()) != 0 && errno != ENOENT) {
        check.state = LockState::StaleKept;
        return check;
    }
    check.state = LockState::Free;
    return check;
}

} // namespace quorvel
