/*
 * Checks that the log names fall in their expected order and formats register addresses.
 */
#include "monitor/RegisterTable.h"

#include "link/Communication.h"

namespace quorvel {

static_assert(LoggingNames[0] == "DCR" && LoggingNames[5] == "MODE/WOE" && LoggingNames[8] == "BAT");

std::string AddressText(int address) {
    return "0x" + HexByte(address);
}

} // namespace quorvel
