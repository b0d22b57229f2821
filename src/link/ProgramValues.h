#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quorvel {

// The program-wide values set at start-up from the settings file and read across the program.
struct ProgramValues {
    bool CommOk = true;      // frames leave the PC only while the port opened
    float CommDelay = 0.07f; // seconds to wait for each reply
    // An exchange ends as soon as its whole reply is in, CommDelay being only the timeout.
    bool FastLink = false;
    // With FastLink: the least time the chip is given after a program or transfer command
    // (none set: the full CommDelay).
    std::optional<float> ProgramWait;
    std::int16_t CommPortNumber = 1; // serial port in use
    std::string IniFileName;         // full path of the settings file
    std::string LogRate = "10";      // logging interval in seconds, as text
    std::string LogRegisterList;     // names of the logged registers, each padded to 8 and followed by a tab
    bool PollingSuspended = false;   // the polling tick does nothing while the port is being switched
    bool WriteCsv = false;           // a CSV of the same samples is written beside each data log
    float DesignCapacity = 1650.0f;  // mAh
    float OperateCurrent = 400.0f;   // mA
    float SenseResistor = 0.02f;     // ohm
};

} // namespace quorvel
