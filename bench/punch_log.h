#pragma once
// The log file the import benchmark reads and its floor parses: layout E
// (card, tab, Gregorian date and time, tab, 1).

#include "calendar/date_time_value.h"

#include <cstdio>
#include <string>

namespace qelvan::bench {

// Punches of 5,000 cards, four a day, day after day, in file order by time.
inline std::string PunchLogFile(long long punches)
{
    std::string text;
    text.reserve(static_cast<size_t>(punches) * 34);
    const int cards = 5000;
    const int perDay = 4;
    long long written = 0;
    char line[64];
    const int64_t first = DaysFromGregorian(2024, 3, 20);
    for (int day = 0; written < punches; ++day) {
        const GregorianDate g = GregorianFromDays(first + day);
        for (int slot = 0; slot < perDay && written < punches; ++slot)
            for (int card = 0; card < cards && written < punches; ++card, ++written) {
                const int minutes = 7 * 60 + slot * 150 + card % 37;
                std::snprintf(line, sizeof line, "%d\t%04d-%02d-%02d %02d:%02d:%02d\t1\r\n", 100000 + card,
                    g.year, g.month, g.day, minutes / 60, minutes % 60, card % 60);
                text += line;
            }
    }
    return text;
}

} // namespace qelvan::bench
