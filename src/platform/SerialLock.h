#pragma once

#include <string>
#include <sys/types.h>

namespace quorvel {

// The serial layer keeps a lock file per device name (LCK..name in the system's lock folder) and
// the port also holds an flock on the device node. These helpers let a second program see who holds
// a device, and let a lock whose owner has died be taken over as UUCP-style locking does.

// The real device behind `path`: symbolic links resolved, so one device has one lock whatever name
// reaches it. The path itself when it cannot be resolved (it is then reported as missing later).
std::string CanonicalDevicePath(const std::string& path);

// The lock file the serial layer takes for `device`, named the way it names it: "/dev/" dropped,
// every other '/' made '_', in the first lock folder that is there and may be read and written.
// Empty when there is no such folder.
std::string SerialLockFilePath(const std::string& device);

// The process named in a lock file: its first line, the PID, in the serial layer's own format or
// the UUCP one ("%10d\n"). 0 when the file is missing or names none.
pid_t LockFileOwner(const std::string& lockFile);

// A process that holds an flock on the device node `device` (any name of it), found in the
// kernel's list of locks; 0 when none does.
pid_t FlockHolder(const std::string& device);

// "quorvel-log (process 1234)", or "process 1234" when its name cannot be read.
std::string ProcessText(pid_t pid);

enum class LockState {
    Free,      // no lock file, or one whose owner had died and was removed now
    HeldAlive, // the owner runs; it stays
    StaleKept, // the owner has died but the file could not be removed (another user's)
};

struct LockCheck {
    LockState state = LockState::Free;
    pid_t owner = 0;
    std::string lockFile;
};

// Looks at the lock file of `device` before it is opened: a lock whose owner no longer runs is
// removed, one whose owner runs is left alone. A process that runs under the owner's number but,
// as far as can be seen, does not hold the device got the number after the owner died. A lock
// written on another machine (its third line names another host) is never judged here.
LockCheck TakeOverStaleLock(const std::string& device);

} // namespace quorvel
