#pragma once

#include "platform/Runtime.h"

namespace quorvel {

// Waits the full time while the user interface keeps handling events (replies, ticks, clicks).
// The wait is measured on a monotonic clock, so it neither ends early at midnight nor runs long
// when the wall clock is set; a wait of 0 or less returns at once without handling any event.
void Delay(Runtime& runtime, float seconds);

} // namespace quorvel
