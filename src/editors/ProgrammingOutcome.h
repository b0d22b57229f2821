#pragma once

#include "link/Communication.h"
#include "platform/Dialogs.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// Bytes read from consecutive chip addresses. A byte whose read got no valid reply is empty: a
// failed read never stands in for a value.
struct MemoryBytes {
    int start = 0;
    std::vector<std::optional<int>> values;

    int Count() const { return static_cast<int>(values.size()); }
    std::optional<int> At(int address) const;
    std::vector<int> FailedAddresses() const;
    bool Complete() const { return FailedAddresses().empty(); }
};

// One read per address, in address order. A failed read does not stop the others.
MemoryBytes ReadMemory(Communication& link, int start, int count);

// What a grid cell shows for a byte that could not be read. It is no byte, so no command will
// program it into the chip.
inline constexpr char UnreadCellText[] = "??";

// The bytes in the layout the grids paste: two hex digits (or UnreadCellText) each, a carriage
// return after the sixteenth, a tab after every other.
std::string GridText(const MemoryBytes& bytes);

// Called before the frames for one memory address go out, so a window can follow the progress.
using ByteHook = std::function<void(int address)>;

struct ByteDifference {
    int address;
    int intended;
    int actual;
    bool operator==(const ByteDifference&) const = default;
};

// What became of a command that writes chip memory.
struct WriteOutcome {
    // An exchange got no valid reply; the command sent nothing after it.
    struct Stop {
        std::string exchange; // the exchange that failed, as the message names it
        int firstUnsure = -1; // the memory addresses that may not hold their new values
        int lastUnsure = -1;
        std::string unsure; // the same in words
    };
    std::optional<Stop> stopped;
    // What the chip holds after the writes, read back block by block in the order written.
    std::vector<MemoryBytes> readBack;
    std::vector<ByteDifference> differences;

    // Addresses whose read-back failed, so that they could not be checked.
    std::vector<int> Unchecked() const;
    bool Ok() const { return !stopped && differences.empty() && Unchecked().empty(); }
};

// True when the exchange got a reply that counts: any other code means it may not have reached
// the chip.
inline bool Answered(std::int16_t result) {
    return result == ResultCode::InSync;
}

// Reads back `intended.size()` bytes from `start` into the outcome and notes every byte that is
// not as intended.
void ReadBackAndCompare(Communication& link, int start, const std::vector<int>& intended,
                        WriteOutcome& outcome);

// Records that `exchange` got no valid reply, leaving addresses `firstUnsure` to `lastUnsure` in doubt.
void StopAt(WriteOutcome& outcome, std::string exchange, int firstUnsure, int lastUnsure);
// The same for memory the address map does not reach (flash page 0), with `unsure` in words.
void StopAt(WriteOutcome& outcome, std::string exchange, std::string unsure);

// "3C", "3C to 5F", "20, 21, 25 to 27": addresses in two hex digits, runs of three or more joined.
std::string AddressList(const std::vector<int>& addresses);

// What to tell the user after `command` ("Flash programming", "Writing RAM"), or "" when all of it
// reached the chip and read back as intended.
std::string WriteOutcomeMessage(const WriteOutcome& outcome, const std::string& command);

// What to tell the user after a read of `memory` ("flash", "RAM") in which some reads failed, or ""
// when none did.
std::string ReadFailureMessage(const std::vector<int>& failed, const std::string& memory);

// Shows `text` as a warning unless it is empty. When the serial device went away under the command
// (`linkDown`), the warning says so: that is why its writes got no reply.
void WarnIfAny(Dialogs& dialogs, const std::string& text, const std::string& title, bool linkDown = false);

} // namespace quorvel
