#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qelvan {

// Clock times and durations as exact milliseconds: 16:00 - 08:00 is exactly
// eight hours. A clock time lies in [0, kDay).
using Millis = int64_t;

inline constexpr Millis kSecond = 1000;
inline constexpr Millis kMinute = 60 * kSecond;
inline constexpr Millis kHour = 60 * kMinute;
inline constexpr Millis kDay = 24 * kHour;

constexpr Millis HoursMinutes(int hours, int minutes)
{
    return hours * kHour + minutes * kMinute;
}

// The text without blanks, tabs and line ends around it.
std::string_view Trimmed(std::string_view text);

// The one reader of HH:MM texts: "H:MM", "HH:MM", optionally ":SS" (one or
// two digits each), blanks around ignored. Hours run to maxHours (23 for a
// time of day, more for a duration); empty on anything else.
std::optional<Millis> ReadHoursMinutes(std::string_view text, int maxHours);

// A time of day, 00:00 to 23:59:59.
inline std::optional<Millis> ReadTimeStrict(std::string_view text)
{
    return ReadHoursMinutes(text, 23);
}
// 0 for empty or unreadable text.
Millis ReadTimeLenient(std::string_view text);
// A duration of at most 999 hours, in whole minutes (seconds are refused).
std::optional<int> ReadDurationMinutes(std::string_view text);

// Whole minutes of [from, to] inside [windowFrom, windowTo]: the break-
// overlap rule of leave, missions and presence. 0 when they do not overlap
// or only touch.
int OverlapMinutes(Millis from, Millis to, Millis windowFrom, Millis windowTo);

// HH:MM of the time of day: seconds dropped, 24 hours or more wrap around.
// A negative value is written "00:00": no figure of a day is below zero.
std::string TimeText(Millis value);
// HH:MM of a duration in minutes, hours not wrapped ("125:05"); a negative
// duration keeps its sign ("-01:30").
std::string DurationText(int64_t minutes);

} // namespace qelvan
