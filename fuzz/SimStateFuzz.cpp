// The simulated board's state file: loading arbitrary files, and saving what was loaded.
// Input: the file's content.

#include "Check.h"
#include "ChipMemory.h"
#include "ScratchFiles.h"
#include "StateFile.h"

#include <cstdint>
#include <string>

using namespace quorvel::sim;
using quorvel::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path =
        quorvel::fuzz::WriteScratchFile("chip.state", std::string(reinterpret_cast<const char*>(data), size));
    const ChipMemory before = DefaultChipMemory();
    ChipMemory memory = before;
    std::string error;
    const StateLoad load = LoadState(path, memory, error);
    Check(load != StateLoad::Missing, "a file that exists is not missing");
    if (load == StateLoad::Invalid) {
        Check(memory == before, "a malformed file changes nothing");
        Check(!error.empty(), "a malformed file says why");
        return 0;
    }

    // What was loaded is saved and loaded again unchanged.
    const std::string copy = quorvel::fuzz::ScratchPath("copy.state");
    Check(SaveState(copy, memory, error), "the state can be saved");
    ChipMemory reloaded{};
    Check(LoadState(copy, reloaded, error) == StateLoad::Loaded, "a saved state loads");
    Check(reloaded == memory, "a saved state loads back unchanged");
    return 0;
}
