#pragma once

#include "monitor/RegisterTable.h"

#include <string>
#include <string_view>

namespace quorvel {

// The nine readings the data log can record, always in this order: the captions of chkLog(0..8),
// the keys of the "Logging" section, the entries of LogRegisterList and the log's column headings.
// They are the logging names of the register table.
inline constexpr const auto& LogNames = LoggingNames;

// The "Logging" key of the CSV beside the log, "True" or "False". It is absent from a fresh
// settings file (the CSV is off) and written only when the user changes the choice.
inline constexpr const char* WriteCsvKey = "Write CSV";

// One LogRegisterList entry: the name in an 8-character field, then a tab.
inline std::string LogListEntry(std::string_view name) {
    std::string entry(name);
    entry.resize(8, ' ');
    entry += '\t';
    return entry;
}

// A register is logged when its name occurs anywhere in the list (case-sensitive).
inline bool LogListSelects(const std::string& logRegisterList, std::string_view name) {
    return logRegisterList.find(name) != std::string::npos;
}

} // namespace quorvel
