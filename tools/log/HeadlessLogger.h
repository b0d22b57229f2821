#pragma once

#include "LoggerArguments.h"

namespace quorvel {

// Opens the board, reads its ROM ID and logs until a signal or the duration ends the run, with the
// window's own polling cycle, chip owner and data log. Returns the exit status; needs a running
// QApplication.
int RunHeadlessLogger(const LoggerOptions& options);

} // namespace quorvel
