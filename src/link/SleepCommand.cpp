/*
 * Arms the chip through its control address, waits, then sends the sleep command there.
 */
#include "link/SleepCommand.h"

#include "link/Communication.h"
#include "link/Delay.h"

namespace quorvel {

namespace {
constexpr float SleepArmSeconds = 0.5f;
} // namespace

void SendSleepCommand(Communication& link, Runtime& runtime) {
    link.WriteByte(ChipAddress::Control, ControlCommand::SleepArm);
    Delay(runtime, SleepArmSeconds);
    link.WriteByte(ChipAddress::Control, ControlCommand::SleepNow);
}

} // namespace quorvel
