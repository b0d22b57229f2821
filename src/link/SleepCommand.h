#pragma once

namespace quorvel {

class Communication;
class Runtime;

// Puts the chip to sleep: 0x00 into the control register to arm it, half a second for the chip,
// then the sleep command 0xF6. The writes' results are not examined.
void SendSleepCommand(Communication& link, Runtime& runtime);

} // namespace quorvel
