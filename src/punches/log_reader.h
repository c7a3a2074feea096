#pragma once

#include "punches/punch.h"

#include <string>
#include <string_view>
#include <vector>

namespace qelvan::punches {

// The layouts of terminal log files.
enum class LogLayout { None, A, B, C, D, E };

// The layout of a terminal model (`DEVICETYPE`); None for a model whose
// files cannot be read.
LogLayout LayoutForDeviceType(std::string_view deviceType);
// Every model whose files can be read, in the order of their layouts.
const std::vector<std::string_view>& ReadableDeviceTypes();

// "00000000" prefixed, the last eight characters kept.
std::string NormaliseCard(std::string_view raw);

// The two reserved cards whose punch marks the next punch as leave or mission.
struct MarkerCards {
    std::string leave = "00000000";
    std::string mission = "00000000";
};

// A line that holds a punch the reader could not take: the line stays out of
// the list and the user is told which one and why.
struct RefusedLine {
    int line = 0; // 1-based
    std::string reason; // Persian; text quoted from the file is escaped
    friend bool operator==(const RefusedLine&, const RefusedLine&) = default;
};

struct LogReadResult {
    std::vector<Punch> rows; // each with its line; seconds where the layout keeps them
    // In file order. Headers, comments and blank lines are not punches and
    // are not listed.
    std::vector<RefusedLine> refused;
};

// A marker card that is empty or all zeros marks nothing.
bool IsUnsetCard(std::string_view card);

// File text for a message: bytes outside printable ASCII written as \xNN, so
// a line's bytes cannot garble a terminal or a message box; long text is cut.
std::string EscapeForMessage(std::string_view text);

// Reads the content of a log file (8-bit text in code page 1256; the fields
// read are ASCII, so the bytes are used as they are). Lines end in CR, LF or
// CR LF; a leading UTF-8 byte order mark is skipped. A line that cannot be
// read is refused and the others are still read.
LogReadResult ReadLog(std::string_view content, LogLayout layout, const MarkerCards& markers);

// "yyyy/MM/dd H:mm" with optional ":ss" as a date-time value; false when the
// text is not such a timestamp or its year is outside [1900, 2100].
bool ParseGregorianTimestamp(std::string_view text, double& value);

} // namespace qelvan::punches
