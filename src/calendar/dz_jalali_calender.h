#pragma once

#include "calendar/date_time_value.h"
#include "calendar/jalali_day_number.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qelvan {

// The text-oriented calendar: Jalali "YYYY/MM/DD" and Gregorian "DD/MM/YYYY"
// texts, weekday names and date arithmetic. It uses the same 33-year leap rule
// as the day-number calendar and the full Gregorian rule, so the two engines
// agree on every date. An object keeps the last validated date and the last
// result in its fields, so one object must not be shared between threads.
class TDzJalaliCalender {
public:
    struct Fields {
        int year = 0;
        int month = 0;
        int day = 0;
    };

    // Exactly two "/" separators; Jalali parts are year/month/day, Gregorian
    // parts day/month/year. The first part above 0, month 1..12, day within the
    // month (the Gregorian year itself is not checked). On success Current()
    // holds the parsed date.
    bool ValidateDateText(std::string_view text, bool gregorian);

    // Both texts valid: the distance in days minus one, or 0 with Equal() set
    // when they are the same date. -1 when either text is invalid.
    int64_t DaysBetween(std::string_view text1, std::string_view text2, bool gregorian);
    bool Equal() const { return equal_; }

    // DD/MM/YYYY, empty when invalid.
    std::string JalaliToGregorianText(std::string_view jalali);
    // YYYY/MM/DD from DD/MM/YYYY, empty when invalid.
    std::string GregorianTextToJalali(std::string_view gregorian);
    // The Jalali date of a date-time value; exactly 0 gives an empty text.
    std::string DateTimeToJalali(double value);
    // The date-time value of a Jalali text; 0 when invalid.
    double JalaliToDateTime(std::string_view jalali);
    // The Gregorian date as YYYY/MM/DD (year first), empty when invalid.
    std::string JalaliToGregorianIso(std::string_view jalali);
    // op "add" or "sub" (any case) moves the date by n days; another op leaves
    // it. Empty when the date is invalid.
    std::string JalaliAddDays(std::string_view jalali, int64_t n, std::string_view op);
    // English short name of a Gregorian text, Persian name of a Jalali one;
    // "ERR" when invalid.
    std::string JalaliWeekdayName(std::string_view text, bool gregorian);
    // Saturday = 1 for a Jalali text, Sunday = 1 for a Gregorian one; 0 when invalid.
    int JalaliWeekdayIndex(std::string_view text, bool gregorian);
    // Part 1 the four year characters, 2 the month name, 3 the day ordinal;
    // empty when invalid.
    std::string JalaliDateWords(std::string_view jalali, int part);

    static std::string PadLeft(std::string_view text, int width);

    const Fields& Current() const { return current_; }

private:
    // Days since 1899-12-30 of the Current() fields.
    int64_t currentDays(bool gregorian) const;
    void setTargetFromDays(int64_t days, bool gregorian);

    Fields current_;
    Fields target_;
    bool equal_ = false;
};

// Shared conversions of both engines, on days since 1899-12-30.
int64_t JalaliToDays(int64_t year, int month, int day);
JalaliDate JalaliFromDays(int64_t days);

} // namespace qelvan
