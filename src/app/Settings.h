#pragma once

#include "link/ProgramValues.h"
#include "logging/SettingsStore.h"
#include "platform/Profile.h"
#include "platform/QtSerialPort.h"
#include "platform/Result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// Reads one value of an INI file the way the whole program does: at most 59 characters, a comment
// after ";" dropped, and a missing or empty key answered with `Default`, which is written back to
// the file when it is not empty so that the next start finds it.
std::string ReadIniValue(const std::string& Section, const std::string& Key, const std::string& Default,
                         const std::string& FileName);
// The same, but a default to write back is added to `writeBacks` instead of written at once, so a
// caller reading many keys can write them all in one change of the file.
std::string ReadIniValue(const std::string& Section, const std::string& Key, const std::string& Default,
                         const std::string& FileName, std::vector<profile::Entry>& writeBacks);

// The settings file: the executable's base name in upper case with ".ini", in the program's folder.
std::string SettingsFileName(const std::string& programFolder, const std::string& executableBaseName);

// Reads every setting in its fixed order into the program-wide values (IniFileName must be set) and
// sets the fixed pack figures. Missing keys get their defaults, which land in the file in one
// change, after the last key was read; the result is that write's (success when none was needed).
// The fast link's keys are read without a default: a file that lacks them keeps lacking them.
Result LoadSettings(ProgramValues& values);

// A number as the classic Val conversion reads it: the leading number of the text (blanks ignored),
// 0 when there is none or when it does not fit a single-precision value.
float LeadingNumber(std::string_view text);

// A whole 16-bit number as the classic integer conversion reads a text: the whole text must be a
// number (rounded half to even); anything else, or a number out of range, gives 0.
std::int16_t WholeNumber16(std::string_view text);

// Port numbers to devices through the optional [Ports] section of the settings file (read when a
// port is opened, never written); a port without a key keeps the system's usual device name.
PortDeviceResolver PortsSectionResolver(std::string iniFileName);

} // namespace quorvel
