#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qelvan::calc {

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

// HH:MM of the time of day: seconds dropped, 24 hours or more wrap around.
// A negative value is written "00:00": no figure of a day is below zero.
std::string TimeText(Millis value);

// HH:MM or HH:MM:SS (one or two digits per part); empty on anything else.
std::optional<Millis> ReadTimeStrict(std::string_view text);
// 0 for empty or unreadable text.
Millis ReadTimeLenient(std::string_view text);

// A figure of a day as its time text holds it: whole minutes of the time of
// day. Every stage reads earlier figures back from slots, so figures are cut
// to the minute between stages.
class TimeSlot {
public:
    constexpr TimeSlot() = default;
    static TimeSlot of(Millis value);

    constexpr Millis value() const { return minutes_ * kMinute; }
    constexpr int minutes() const { return minutes_; }
    std::string text() const { return TimeText(value()); }

    // "above '00:00' as text"
    constexpr bool positive() const { return minutes_ > 0; }
    friend constexpr bool operator==(TimeSlot, TimeSlot) = default;

private:
    int minutes_ = 0; // [0, 1439]
};

// Rounds a product of a time and a factor to the nearest millisecond.
Millis Scale(Millis value, double factor);

// The trimmed text, blank-only text becoming empty.
std::string_view Trimmed(std::string_view text);

} // namespace qelvan::calc
