#include "ShutdownSignal.h"

namespace quorvel::sim {

namespace {
// Written only by the signal handler; a signal handler can reach nothing else.
volatile sig_atomic_t g_shutdownRequested = 0;
sigset_t g_waitMask;

void OnShutdownSignal(int) {
    g_shutdownRequested = 1;
}
} // namespace

void ShutdownSignal::Install() {
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGHUP);
    sigprocmask(SIG_BLOCK, &blocked, &g_waitMask);
    sigdelset(&g_waitMask, SIGINT);
    sigdelset(&g_waitMask, SIGTERM);
    sigdelset(&g_waitMask, SIGHUP);

    struct sigaction action {};
    action.sa_handler = OnShutdownSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);

    // A write to a device whose other side went away must not kill the board.
    signal(SIGPIPE, SIG_IGN);
}

bool ShutdownSignal::Requested() {
    return g_shutdownRequested != 0;
}

const sigset_t& ShutdownSignal::WaitMask() {
    return g_waitMask;
}

} // namespace quorvel::sim
