/*
 * Converts Jalali dates to and from a day number counted from 1 Farvardin of year 1, using a table
 * of cumulative day counts over the 33-year leap cycle. Encoding adds the days before the year,
 * the days before the month and the day within the month. Decoding splits off whole cycles, finds
 * the year inside the cycle from the same table, then derives month and day from the fixed month
 * lengths. Text entry goes through ParseInt and EncodeJalaliDay, and the platform date-time
 * bridges shift by kDateTimeZeroDayNumber.
 */
#include "calendar/jalali_day_number.h"

#include "calendar/date_time_value.h"
#include "calendar/text_number.h"
#include "core/user_error.h"

#include <array>
#include <cmath>

namespace qelvan {

namespace {

// cumulative[k] = days in cycle positions 1..k; the year at position p is
// leap exactly when IsJalaliLeapYear(p) (position 33 is r = 0, common).
constexpr std::array<int32_t, 34> makeCumulative()
{
    std::array<int32_t, 34> cumulative{};
    for (int p = 1; p <= 33; ++p)
        cumulative[p] = cumulative[p - 1] + (IsJalaliLeapYear(p) ? 366 : 365);
    return cumulative;
}

// Built at compile time; kCycleDays[1] is 366 because position 1 is leap, and kCycleDays[32] is
// 11688, which is 12053 minus 365.
constexpr std::array<int32_t, 34> kCycleDays = makeCumulative();
static_assert(kCycleDays[33] == kDaysPerJalaliCycle);

// Days before month m within a year: 31 per month up to Mehr, then 30.
constexpr int daysBeforeMonth(int month)
{
    // Month 7 gives 186 and month 8 gives 216 (186 + 30).
    return month <= 7 ? (month - 1) * 31 : 186 + (month - 7) * 30;
}

// Floor division for a positive divisor: a negative dividend is shifted down by B - 1 so
// truncating division rounds toward minus infinity, e.g. a = -1, B = 33 gives -33 / 33 = -1.
template <int64_t B> constexpr int64_t floorDiv(int64_t a)
{
    return (a >= 0 ? a : a - (B - 1)) / B;
}

} // namespace

int64_t DaysBeforeJalaliYear(int64_t year)
{
    // Cycles start at year 1, so year 34 is cycle 1 position 0 (12053 days) and year 0 is cycle -1
    // position 32, giving -12053 + 11688 = -365.
    const int64_t cycles = floorDiv<33>(year - 1);
    const int64_t position = year - 1 - cycles * 33; // [0, 32]
    return cycles * kDaysPerJalaliCycle + kCycleDays[static_cast<size_t>(position)];
}

bool EncodeJalaliDay(int year, int month, int day, int32_t& number)
{
    // The day is checked against the real month length, so 30 Esfand passes only in a leap year.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > JalaliMonthLength(year, month))
        return false;
    // Example: 1/1/1 is 0 and 2/1/1 is 366, since year 1 is leap.
    number = static_cast<int32_t>(DaysBeforeJalaliYear(year) + daysBeforeMonth(month) + day - 1);
    return true;
}

std::optional<int32_t> EncodeJalaliDay(int year, int month, int day)
{
    int32_t number = 0;
    if (!EncodeJalaliDay(year, month, day, number))
        return std::nullopt;
    return number;
}

JalaliDate DecodeJalaliDay(int64_t n)
{
    const int64_t cycles = floorDiv<kDaysPerJalaliCycle>(n);
    const auto b = static_cast<int32_t>(n - cycles * kDaysPerJalaliCycle); // [0, 12052]
    // kCycleDays[p] is at most 366 * p, so starting at b / 366 cannot overshoot; the loop then
    // advances while the next year has already begun, and kCycleDays[33] exceeding b stops it by
    // position 32.
    size_t p = static_cast<size_t>(b / 366); // never past the year
    while (kCycleDays[p + 1] <= b)
        ++p;
    const int dayOfYear = b - kCycleDays[p]; // [0, 365]
    JalaliDate date;
    // Example: n = 366 gives b = 366, p = 1 and day of year 0, so 1/1 of year 2.
    date.year = static_cast<int>(cycles * 33 + static_cast<int64_t>(p) + 1);
    // Days 0..185 fall in the six 31-day months; day 186 is 1 Mehr.
    if (dayOfYear < 186) {
        date.month = dayOfYear / 31 + 1;
        date.day = dayOfYear % 31 + 1;
    } else {
        date.month = (dayOfYear - 186) / 30 + 7;
        date.day = (dayOfYear - 186) % 30 + 1;
    }
    return date;
}

JalaliDate DecodeJalaliDay(double number)
{
    return DecodeJalaliDay(static_cast<int64_t>(std::trunc(number)));
}

bool IsBlankDate(std::string_view text)
{
    // Also true for an empty text.
    return text.find_first_not_of(" \t/") == std::string_view::npos;
}

std::optional<int32_t> TryJalaliToDayNumber(std::string_view text)
{
    // Only blanks and tabs count here; the slash mask "    /  /  " is not blank, reaches the
    // splitting and fails because its parts read as 0.
    const bool blank = text.find_first_not_of(" \t") == std::string_view::npos;
    if (blank)
        text = "01/01/01";
    // Parts before the first "/", between it and the next, and after that.
    const size_t first = text.find('/');
    if (first == std::string_view::npos)
        return std::nullopt;
    const size_t second = text.find('/', first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    // A part ParseInt rejects becomes 0, which EncodeJalaliDay then refuses; everything after the
    // second slash is the day, so "1/2/3/4" fails on its day part.
    const int year = ParseInt(text.substr(0, first)).value_or(0);
    const int month = ParseInt(text.substr(first + 1, second - first - 1)).value_or(0);
    const int day = ParseInt(text.substr(second + 1)).value_or(0);
    return EncodeJalaliDay(year, month, day);
}

int32_t JalaliToDayNumber(std::string_view text)
{
    if (auto number = TryJalaliToDayNumber(text))
        return *number;
    throw UserError(std::string(kWrongDateMessage));
}

std::string FormatJalaliDate(const JalaliDate& date)
{
    // Only 0..9 are padded, so {1402, 7, 1} becomes "1402/07/01" and year 5 becomes "05".
    auto part = [](int v) { return v >= 0 && v < 10 ? "0" + std::to_string(v) : std::to_string(v); };
    std::string text = part(date.year);
    text += '/';
    text += part(date.month);
    text += '/';
    text += part(date.day);
    return text;
}

std::string DayNumberToJalali(double number)
{
    return FormatJalaliDate(DecodeJalaliDay(number));
}

int JalaliWeekday(double number)
{
    // Converts to the platform date-time, keeps its date part and takes the platform's weekday for
    // that.
    return PlatformWeekday(DateTimeValue(DayNumberToDateTime(number)).datePart());
}

double TodayDayNumber()
{
    return DateTimeToDayNumber(DateTimeValue::now().days());
}

} // namespace qelvan
