#pragma once

#include <string_view>

namespace qelvan {

// Names used when dates are written out in words (UTF-8).

// Index 1 = Farvardin ... 12 = Esfand; empty for anything else.
std::string_view JalaliMonthName(int month);
// Index 1 ... 31; empty for anything else.
std::string_view JalaliDayOrdinal(int day);
// By the platform's weekday number, 1 = Sunday ... 7 = Saturday; empty otherwise.
std::string_view PersianWeekdayName(int platformWeekday);
std::string_view EnglishWeekdayName(int platformWeekday);
// Saturday = 1 ... Friday = 7, from the platform's weekday number.
constexpr int PersianWeekdayIndex(int platformWeekday)
{
    return platformWeekday % 7 + 1;
}

} // namespace qelvan
