#pragma once

#include <cstdio>
#include <cstdlib>

namespace quorvel::fuzz {

// A broken promise of the code under test counts as a crash, so the fuzzer keeps the input.
inline void Check(bool holds, const char* promise) {
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", promise);
        std::abort();
    }
}

} // namespace quorvel::fuzz
