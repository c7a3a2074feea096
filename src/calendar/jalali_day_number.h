#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qelvan {

// The day-number calendar: pure arithmetic on the 33-year cycle. Day 0 is
// 1 Farvardin of year 1; the platform's date-time value is the day number
// minus kDateTimeZeroDayNumber (1899-12-30 is day 466699).

inline constexpr int32_t kDateTimeZeroDayNumber = 466'699;
inline constexpr int32_t kDaysPerJalaliCycle = 12'053; // 33 * 365 + 8

struct JalaliDate {
    int year = 0;
    int month = 0; // [1, 12]
    int day = 0; // [1, 31]
    friend bool operator==(const JalaliDate&, const JalaliDate&) = default;
};

inline constexpr std::string_view kWrongDateMessage = "تاريخ اشتباه است";

// Leap when r = year mod 33 is in {1, 5, 9, 13, 17, 22, 26, 30}.
constexpr bool IsJalaliLeapYear(int64_t year)
{
    int64_t r = year % 33;
    if (r < 0)
        r += 33;
    return r <= 20 ? r % 4 == 1 : r % 4 == 2;
}

// 0 for a month outside [1, 12].
constexpr int JalaliMonthLength(int64_t year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    if (month <= 6)
        return 31;
    if (month <= 11)
        return 30;
    return IsJalaliLeapYear(year) ? 30 : 29;
}

// Days from 1 Farvardin of year 1 to 1 Farvardin of the given year.
int64_t DaysBeforeJalaliYear(int64_t year);

// Fails when year is outside [1, 9999], month outside [1, 12] or the day
// outside the month.
bool EncodeJalaliDay(int year, int month, int day, int32_t& number);
std::optional<int32_t> EncodeJalaliDay(int year, int month, int day);

// The number is truncated first (a time fraction does not change the day).
JalaliDate DecodeJalaliDay(double number);
JalaliDate DecodeJalaliDay(int64_t number);
inline JalaliDate DecodeJalaliDay(int32_t number)
{
    return DecodeJalaliDay(static_cast<int64_t>(number));
}

// Reads Y/M/D with any number of digits per part; a part that is not a number
// counts as 0 and an empty text counts as 01/01/01. Throws UserError with
// kWrongDateMessage when the date does not exist.
int32_t JalaliToDayNumber(std::string_view text);
// The same, without throwing.
std::optional<int32_t> TryJalaliToDayNumber(std::string_view text);

// What an empty date box holds, as the settings files keep it.
inline constexpr std::string_view kEmptyDateMask = "    /  /  ";
// Nothing typed: only blanks and slashes, as the empty mask of a date box.
bool IsBlankDate(std::string_view text);

// YYYY/MM/DD; a year, month or day below 10 gets one leading zero.
std::string DayNumberToJalali(double number);
std::string FormatJalaliDate(const JalaliDate& date);

// The platform's weekday number: 1 = Sunday ... 7 = Saturday.
int JalaliWeekday(double number);

// Now, as a day number with the time of day as fraction.
double TodayDayNumber();

constexpr double DayNumberToDateTime(double number)
{
    return number - kDateTimeZeroDayNumber;
}
constexpr double DateTimeToDayNumber(double value)
{
    return value + kDateTimeZeroDayNumber;
}

} // namespace qelvan
