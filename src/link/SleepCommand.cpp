#include "link/SleepCommand.h"

#include "link/Communication.h"
#include "link/Delay.h"

namespace quorvel {

namespace {
constexpr int SleepArm = 0x00;
constexpr int SleepCommand = 0xF6;
constexpr float SleepArmSeconds = 0.5f;
} // namespace

void SendSleepCommand(Communication& link, Runtime& runtime) {
    link.WriteByte(ChipAddress::Control, SleepArm);
    Delay(runtime, SleepArmSeconds);
    link.WriteByte(ChipAddress::Control, SleepCommand);
}

} // namespace quorvel
