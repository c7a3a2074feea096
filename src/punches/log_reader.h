#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qelvan::punches {

// The layouts of terminal log files.
enum class LogLayout { None, A, B, C, D, E };

// The layout of a terminal model (`DEVICETYPE`); None for a model whose
// files cannot be read.
LogLayout LayoutForDeviceType(std::string_view deviceType);

// "00000000" prefixed, the last eight characters kept.
std::string NormaliseCard(std::string_view raw);

// The two reserved cards whose punch marks the next punch as leave or mission.
struct MarkerCards {
    std::string leave = "00000000";
    std::string mission = "00000000";
};

// A punch read from a file, as the loaded punch list holds it.
struct LogPunch {
    std::string CARDNO;
    double IOMDATE = 0.0; // date-time value
    std::string IOSDATE; // Jalali YYYY/MM/DD
    std::string IOTIME; // HH:MM
    int SETIOMODE = 0; // 0 punch, 1 leave, 2 mission
    int line = 0; // 1-based line of the file
};

struct LogReadResult {
    std::vector<LogPunch> rows;
    // Layouts A, C and E stop at a line they cannot read: its number and why.
    int failedLine = 0;
    std::string failure;
    // Layouts B and D pass over lines they cannot read.
    std::vector<int> skippedLines;
};

// Reads the content of a log file (8-bit text in code page 1256; the fields
// read are ASCII, so the bytes are used as they are).
LogReadResult ReadLog(std::string_view content, LogLayout layout, const MarkerCards& markers);

// "yyyy/MM/dd HH:mm" with optional ":ss" as a date-time value; false when the
// text is not such a timestamp.
bool ParseGregorianTimestamp(std::string_view text, double& value);

} // namespace qelvan::punches
