/*
 * Blocks by letting the runtime handle events until the deadline passes.
 */
#include "link/Delay.h"

namespace quorvel {

void Delay(Runtime& runtime, float seconds) {
    // Written negated so NaN also returns at once.
    if (!(seconds > 0.0f))
        return;
    runtime.ProcessUntil(runtime.NowSeconds() + static_cast<double>(seconds));
}

} // namespace quorvel
