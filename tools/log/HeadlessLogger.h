#pragma once

#include "LoggerArguments.h"

namespace quorvel {

// Opens the board, reads its ROM ID and logs until a signal or the duration ends the run, with the
// window's own polling cycle, chip owner, data log and reconnect after the device went away. Returns
// the exit status; needs a QCoreApplication.
int RunHeadlessLogger(const LoggerOptions& options);

} // namespace quorvel
