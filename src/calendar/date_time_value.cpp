/*
 * Converts between Gregorian dates and day counts from 1899-12-30, and builds or splits the
 * platform's date-time values. DaysFromGregorian and GregorianFromDays work in 400-year eras of
 * 146,097 days, with years that start in March. DateTimeValue stores a double whose integer part
 * is the date and whose fraction is the time of day. dateTime() rounds the fraction to
 * milliseconds and carries a full day into the date.
 */
#include "calendar/date_time_value.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace qelvan {

namespace {

constexpr int64_t kMsecPerDay = 86'400'000;
// Days from 0000-03-01 to 1899-12-30 in the era arithmetic below.
constexpr int64_t kEpochShift = 693'899;

// Floor division by a positive constant (kept a template so the divisor is
// known to the compiler and no real division is emitted).
template <int64_t B> constexpr int64_t floorDiv(int64_t a)
{
    // Rounds toward minus infinity: floorDiv<400>(-1) is (-1 - 399) / 400 = -1, where plain
    // division would give 0.
    return (a >= 0 ? a : a - (B - 1)) / B;
}

} // namespace

int GregorianMonthLength(int64_t year, int month)
{
    static constexpr int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Returning 0 makes any check of the form day > length fail for a bad month.
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsGregorianLeapYear(year) ? 29 : lengths[month - 1];
}

// Era-based civil arithmetic: years start in March so the leap day is last.
int64_t DaysFromGregorian(int64_t year, int month, int day)
{
    // January and February count as months 10 and 11 of the previous year. Worked: 1899-12-30
    // gives y 1899, era 4, yoe 299, mp 9, doy 304 and doe 109,511; 4 * 146,097 + 109,511 =
    // 693,899, and subtracting the shift gives day 0.
    const int64_t y = month <= 2 ? year - 1 : year;
    const int64_t era = floorDiv<400>(y);
    const int64_t yoe = y - era * 400; // [0, 399]
    const int64_t mp = month > 2 ? month - 3 : month + 9; // [0, 11]
    const int64_t doy = (153 * mp + 2) / 5 + day - 1; // [0, 365]
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy; // [0, 146096]
    return era * 146'097 + doe - kEpochShift;
}

GregorianDate GregorianFromDays(int64_t days)
{
    // Inverse trace for day 0: z is 693,899, era 4, doe 109,511, yoe 299, doy 304 and mp 9, which
    // give day 30, month 12, year 1899.
    const int64_t z = days + kEpochShift;
    const int64_t era = floorDiv<146'097>(z);
    const int64_t doe = z - era * 146'097; // [0, 146096]
    // Subtracting one day per four years and adding one back per century and per era lets a single
    // division by 365 find the year of the era.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146'096) / 365; // [0, 399]
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100); // [0, 365]
    const int64_t mp = (5 * doy + 2) / 153; // [0, 11]
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    return {static_cast<int>(year), month, day};
}

std::optional<DateTimeValue> DateTimeValue::fromGregorian(
    int year, int month, int day, int hour, int minute, int second, int msec)
{
    // The date must be checked here because DaysFromGregorian does not check it.
    if (month < 1 || month > 12 || day < 1 || day > GregorianMonthLength(year, month))
        return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0
        || msec > 999)
        return std::nullopt;
    const double date = static_cast<double>(DaysFromGregorian(year, month, day));
    const double time = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / kMsecPerDay;
    // Below zero the time is subtracted, so truncation still yields the date; for example, day -1
    // at 18:00 gives -1.75.
    return DateTimeValue(date >= 0 ? date + time : date - time);
}

DateTimeValue DateTimeValue::fromDate(const GregorianDate& date)
{
    return DateTimeValue(static_cast<double>(DaysFromGregorian(date.year, date.month, date.day)));
}

DateTimeValue DateTimeValue::now()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    // Milliseconds come from the epoch count, since std::tm holds only whole seconds.
    const auto ms
        = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    // A leap second of 60 is clamped to 59, so every part is in range and the optional holds a
    // value.
    return *fromGregorian(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
        local.tm_sec > 59 ? 59 : local.tm_sec, static_cast<int>(ms));
}

int64_t DateTimeValue::datePart() const
{
    // Truncates toward zero, so -1.25 gives -1.
    return static_cast<int64_t>(std::trunc(days_));
}

DateTimeValue::Parts DateTimeValue::dateTime() const
{
    int64_t date = datePart();
    // Uses the magnitude of the fraction, so negative values read their time the same way positive
    // ones do.
    int64_t ms = std::llround(std::fabs(days_ - std::trunc(days_)) * kMsecPerDay);
    // A fraction close to 1 can round to a full day: 0.9999999999 becomes day 1 at 00:00, never a
    // time of 24:00.
    if (ms >= kMsecPerDay) {
        ms -= kMsecPerDay;
        ++date;
    }
    ClockTime t;
    t.msec = static_cast<int>(ms % 1000);
    t.second = static_cast<int>(ms / 1000 % 60);
    t.minute = static_cast<int>(ms / 60'000 % 60);
    t.hour = static_cast<int>(ms / 3'600'000);
    return {GregorianFromDays(date), t};
}

GregorianDate DateTimeValue::date() const
{
    return GregorianFromDays(datePart());
}

ClockTime DateTimeValue::time() const
{
    return dateTime().time;
}

} // namespace qelvan
