#pragma once

#include "platform/Dialogs.h"
#include "trends/TrendFile.h"

#include <string>

namespace quorvel {

class TrendsPage;

// "Open Trend File": asks for a data log or its CSV and shows its readings on the Trends page.
// A file that cannot be read is reported and the page keeps what it showed.
void OpenTrendFile(Dialogs& dialogs, TrendsPage& page, const TrendFileSettings& settings);

} // namespace quorvel
