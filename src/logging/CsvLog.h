#pragma once

#include "monitor/MonitorState.h"
#include "monitor/ReadingsObserver.h"
#include "platform/Result.h"

#include <QDateTime>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// The CSV that can be written beside the data log for the same samples: comma separated, fields
// quoted where they must be, CR LF line ends (RFC 4180), one header row. Numbers use a decimal
// point whatever the locale, so any spreadsheet or script reads them the same way.

// NAME.csv beside NAME.LOG (NAME.LOG.csv should the log itself be called NAME.csv).
std::string CsvPathBeside(const std::string& logPath);

// One field: quoted, with its quotes doubled, when it holds a comma, a quote or a line break.
std::string CsvField(std::string_view text);

// Local date and time with the offset from UTC, "2024-12-11T15:04:15+01:00".
std::string IsoDateTimeWithOffset(const QDateTime& at);

// The header row: date and time, elapsed seconds, then for each reading named in
// `logRegisterList` (in the data log's order) its value in units, where it has one, and its raw
// value, and last the state of the link.
std::string CsvHeaderRow(const std::string& logRegisterList);

// What one CSV row holds beside the data log's readings.
struct CsvSample {
    QDateTime at;
    std::int64_t elapsedSeconds = 0;
    float correctedVoltage = 0.0f; // mV, from the same voltage step as MonitorState::BatRegsText
    float senseResistor = 0.02f;   // ohm
    LinkState link = LinkState::Up;
};

std::string CsvSampleRow(const std::string& logRegisterList, const MonitorState& state,
                         const CsvSample& sample);

// The records of a CSV text, each a list of its fields as they stand (quotes removed, nothing
// trimmed). Read strictly: a stray quote or an unterminated quoted field fails with EINVAL.
Result ReadCsvRecords(const std::string& bytes, std::vector<std::vector<std::string>>& records);

// The text of the link-state column.
std::string_view LinkStateText(LinkState link);

} // namespace quorvel
