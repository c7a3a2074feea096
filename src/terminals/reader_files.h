#pragma once

#include "terminals/driver.h"

#include <QString>

#include <string_view>
#include <vector>

namespace qelvan::terminals {

// "yyyy/MM/dd HH:mm[:ss]" or with "-" between the date's parts.
bool ParseStamp(std::string_view text, DriverPunch& punch);

// record.txt of the maker's library: "timestamp,card," lines; a line that
// cannot be read is skipped.
std::vector<DriverPunch> ReadRecordFile(std::string_view content);

// Log.txt of the reader program: a header, then tab-separated lines with the
// card in field 2 and the timestamp after the fifth tab. A timestamp that
// cannot be read stops the reading: `error` names the line, and the punches
// before it are returned.
std::vector<DriverPunch> ReadReaderLog(std::string_view content, QString& error);

} // namespace qelvan::terminals
