#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qelvan::punches {

// What a punch marks, as SETIOMODE stores it: an ordinary punch, or the start
// of an hourly leave or mission (the punch after a marker card).
enum class PunchKind : uint8_t { Punch = 0, Leave = 1, Mission = 2 };

// A stored SETIOMODE: 1 and 2 mark leave and mission, anything else is an
// ordinary punch.
PunchKind PunchKindOf(int stored);
constexpr int StoredKind(PunchKind kind)
{
    return static_cast<int>(kind);
}
// The kind as every list shows it (UTF-8): empty for an ordinary punch.
std::string_view PunchKindText(PunchKind kind);

inline constexpr int kMinutesPerDay = 24 * 60;

// A punch as a log file or a terminal gives it; texts are made where they are
// shown or written.
struct Punch {
    std::string card; // eight characters (NormaliseCard)
    int32_t day = 0; // JalaliDayNumber
    int minute = 0; // of the day, [0, kMinutesPerDay)
    int second = 0; // [0, 60); 0 where the source keeps no seconds
    PunchKind kind = PunchKind::Punch;
    int line = 0; // 1-based line of the file, or place in a terminal's list

    std::string dateText() const; // Jalali YYYY/MM/DD
    std::string timeText() const; // HH:MM
    double dateTime() const; // date-time value, seconds included
};

} // namespace qelvan::punches
