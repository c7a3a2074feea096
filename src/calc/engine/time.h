#pragma once

#include "core/clock_time.h"

#include <string>

namespace qelvan::calc {

using qelvan::HoursMinutes;
using qelvan::kDay;
using qelvan::kHour;
using qelvan::kMinute;
using qelvan::kSecond;
using qelvan::Millis;
using qelvan::ReadTimeLenient;
using qelvan::ReadTimeStrict;
using qelvan::TimeText;
using qelvan::Trimmed;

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

} // namespace qelvan::calc
