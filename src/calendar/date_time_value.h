#pragma once

#include <cstdint>
#include <optional>

namespace qelvan {

struct GregorianDate {
    int year = 0;
    int month = 0; // [1, 12]
    int day = 0; // [1, 31]
    friend bool operator==(const GregorianDate&, const GregorianDate&) = default;
};

struct ClockTime {
    int hour = 0; // [0, 23]
    int minute = 0; // [0, 59]
    int second = 0; // [0, 59]
    int msec = 0; // [0, 999]
    friend bool operator==(const ClockTime&, const ClockTime&) = default;
};

// Full proleptic Gregorian rule, 400-year exception included.
constexpr bool IsGregorianLeapYear(int64_t year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// 0 for a month outside [1, 12].
int GregorianMonthLength(int64_t year, int month);

// Day count relative to 1899-12-30 (day 0) of a Gregorian date; the date is not checked.
int64_t DaysFromGregorian(int64_t year, int month, int day);
GregorianDate GregorianFromDays(int64_t days);

// Weekday of a day count relative to 1899-12-30: 1 = Sunday ... 7 = Saturday.
constexpr int PlatformWeekday(int64_t days)
{
    const int64_t r = (days - 1) % 7; // 1899-12-30 was a Saturday
    return static_cast<int>(r < 0 ? r + 7 : r) + 1;
}

// The platform's date-time value: days since 1899-12-30 with the time of day as
// the fraction. As on the platform, a value before the zero date keeps its date
// in the integer part and the time in the magnitude of the fraction, so -1.25 is
// 1899-12-29 06:00.
class DateTimeValue {
public:
    constexpr DateTimeValue() = default;
    constexpr explicit DateTimeValue(double days)
        : days_(days)
    {
    }

    // Empty when a part is out of range.
    static std::optional<DateTimeValue> fromGregorian(
        int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0);
    static DateTimeValue fromDate(const GregorianDate& date);
    // The local date and time of the machine.
    static DateTimeValue now();

    constexpr double days() const { return days_; }
    // The date part, truncated toward zero as the platform does.
    int64_t datePart() const;
    GregorianDate date() const;
    // The time of day rounded to the millisecond; a time that rounds up to
    // 24:00 belongs to the next day (see dateTime()).
    ClockTime time() const;

    struct Parts {
        GregorianDate date;
        ClockTime time;
    };
    Parts dateTime() const;

    friend constexpr bool operator==(DateTimeValue a, DateTimeValue b) { return a.days_ == b.days_; }

private:
    double days_ = 0.0;
};

} // namespace qelvan
