/*
 * Reads punches from two text exports: record.txt lines of timestamp and card, and a tab-separated
 * Log.txt after its header. Both split the content with Lines and read timestamps with ParseStamp,
 * which accepts slashes or dashes and an optional seconds field. ReadRecordFile skips any line it
 * cannot use, while ReadReaderLog stops at the first bad line and sets error.
 */
#include "terminals/reader_files.h"

#include <cstdio>
#include <string>

namespace qelvan::terminals {

namespace {

// Splits on LF and drops a CR before it. Blank lines inside the content are kept as empty views,
// and a final newline adds no empty line.
std::vector<std::string_view> Lines(std::string_view content)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string_view::npos)
            end = content.size();
        std::string_view line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

} // namespace

bool ParseStamp(std::string_view text, DriverPunch& p)
{
    std::string s(Trim(text));
    // Dashes become slashes so one sscanf pattern covers both date forms.
    for (char& c : s)
        if (c == '-')
            c = '/';
    // Reset first, since sscanf leaves it unassigned when a stamp has no seconds.
    p.second = 0;
    int used = 0;
    // Each %n records how far sscanf got; the second one is reached only when seconds follow.
    // Example: a 16-character stamp without seconds gives n 5 and used 16, matching its length,
    // while any trailing character leaves used short and the stamp is refused.
    const int n = std::sscanf(s.c_str(), "%4d/%2d/%2d %2d:%2d%n:%2d%n", &p.year, &p.month, &p.day, &p.hour,
        &p.minute, &used, &p.second, &used);
    if (n < 5 || static_cast<size_t>(used) != s.size())
        return false;
    return p.year >= 1900 && p.year <= 2100 && p.month >= 1 && p.month <= 12 && p.day >= 1 && p.day <= 31
        && p.hour >= 0 && p.hour <= 23 && p.minute >= 0 && p.minute <= 59 && p.second >= 0 && p.second <= 59;
}

std::vector<DriverPunch> ReadRecordFile(std::string_view content)
{
    std::vector<DriverPunch> punches;
    for (std::string_view line : Lines(content)) {
        // The stamp comes before the first comma, and the card sits between the first and second
        // commas.
        const size_t first = line.find(',');
        if (first == std::string_view::npos)
            continue;
        const size_t second = line.find(',', first + 1);
        if (second == std::string_view::npos) // the card must be followed by a comma
            continue;
        DriverPunch p;
        const std::string_view card = Trim(line.substr(first + 1, second - first - 1));
        if (card.empty() || !ParseStamp(line.substr(0, first), p))
            continue;
        p.card = std::string(card);
        punches.push_back(p);
    }
    return punches;
}

std::vector<DriverPunch> ReadReaderLog(std::string_view content, QString& error)
{
    std::vector<DriverPunch> punches;
    const std::vector<std::string_view> lines = Lines(content);
    // Starts at 1 to skip the header; the error shows i + 1, the line's 1-based number.
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (Trim(line).empty())
            continue;
        std::vector<std::string_view> fields;
        size_t start = 0;
        // Collects the first five tab-ended fields, leaving start just past the fifth tab, where
        // the timestamp begins.
        for (int f = 0; f < 5; ++f) {
            const size_t tab = line.find('\t', start);
            if (tab == std::string_view::npos)
                break;
            fields.push_back(line.substr(start, tab - start));
            start = tab + 1;
        }
        DriverPunch p;
        // At most 50 characters are read as the stamp; anything after it on the line makes
        // ParseStamp fail and stops the read.
        if (fields.size() < 5 || Trim(fields[1]).empty() || !ParseStamp(line.substr(start, 50), p)) {
            error = QString("سطر %1 فايل Log.txt خوانده نشد").arg(i + 1);
            return punches;
        }
        p.card = std::string(Trim(fields[1]));
        punches.push_back(p);
    }
    return punches;
}

} // namespace qelvan::terminals
