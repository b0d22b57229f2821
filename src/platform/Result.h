#pragma once

#include <string>

namespace quorvel {

// The outcome of an operation on a file or a device: 0 for success, otherwise the number the
// failure is known by (errno for files, the serial error numbers for ports) and the system's
// description of it.
struct Result {
    int number = 0;
    std::string description;
    bool Ok() const { return number == 0; }
};

} // namespace quorvel
