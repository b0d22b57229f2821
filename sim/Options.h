#pragma once

#include "Board.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quorvel::sim {

struct SimOptions {
    std::string linkPath;
    std::string statePath;
    double speed = 1.0; // simulated seconds per real second
    std::uint32_t seed = 1;
    FaultOptions faults;
    std::optional<AddressRange> ignoreWrites;
    bool help = false;
    bool version = false;
};

// Parses the arguments after the program name; "--name value" and "--name=value" both work.
std::optional<SimOptions> ParseOptions(std::span<const std::string> args, std::string& error);

std::string HelpText();

} // namespace quorvel::sim
