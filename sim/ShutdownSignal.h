#pragma once

#include <signal.h>

namespace quorvel::sim {

// SIGINT, SIGTERM and SIGHUP ask the server to stop. They stay blocked except inside the server's
// ppoll, which unblocks them atomically, so a signal can never slip in between checking the flag and
// going to sleep.
class ShutdownSignal {
public:
    // Blocks the signals and installs the handler; call once before the server loop.
    static void Install();
    static bool Requested();
    // The signal mask to wait with: the one in force before Install.
    static const sigset_t& WaitMask();
};

} // namespace quorvel::sim
