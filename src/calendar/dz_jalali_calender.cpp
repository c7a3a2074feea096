#include "calendar/dz_jalali_calender.h"

#include "calendar/persian_names.h"
#include "calendar/text_number.h"

#include <cctype>
#include <cmath>

namespace qelvan {

namespace {

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Writes a, sep, b, sep, c with the given minimum widths; short texts stay in
// the string's own buffer, so no allocation.
std::string joinDate(int a, int widthA, int b, int widthB, int c, int widthC)
{
    char buffer[48];
    char* p = buffer;
    auto put = [&p](int v, int width) {
        char digits[12];
        int n = 0;
        unsigned u = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
        do {
            digits[n++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u != 0);
        if (v < 0)
            *p++ = '-';
        for (int i = n; i < width; ++i)
            *p++ = '0';
        while (n > 0)
            *p++ = digits[--n];
    };
    put(a, widthA);
    *p++ = '/';
    put(b, widthB);
    *p++ = '/';
    put(c, widthC);
    return std::string(buffer, p);
}

std::string jalaliText(const TDzJalaliCalender::Fields& f)
{
    return joinDate(f.year, 4, f.month, 2, f.day, 2);
}

} // namespace

int64_t JalaliToDays(int64_t year, int month, int day)
{
    const int before = month <= 7 ? (month - 1) * 31 : 186 + (month - 7) * 30;
    return DaysBeforeJalaliYear(year) + before + day - 1 - kDateTimeZeroDayNumber;
}

JalaliDate JalaliFromDays(int64_t days)
{
    return DecodeJalaliDay(days + kDateTimeZeroDayNumber);
}

bool TDzJalaliCalender::ValidateDateText(std::string_view text, bool gregorian)
{
    const size_t first = text.find('/');
    const size_t second = first == std::string_view::npos ? first : text.find('/', first + 1);
    if (second == std::string_view::npos || text.find('/', second + 1) != std::string_view::npos)
        return false;
    const auto a = ParseInt(text.substr(0, first));
    const auto month = ParseInt(text.substr(first + 1, second - first - 1));
    const auto c = ParseInt(text.substr(second + 1));
    if (!a || !month || !c)
        return false;
    const int year = gregorian ? *c : *a;
    const int day = gregorian ? *a : *c;
    if (*a <= 0 || *month < 1 || *month > 12 || day <= 0)
        return false;
    const int length = gregorian ? GregorianMonthLength(year, *month) : JalaliMonthLength(year, *month);
    if (day > length)
        return false;
    current_ = {year, *month, day};
    return true;
}

int64_t TDzJalaliCalender::currentDays(bool gregorian) const
{
    return gregorian ? DaysFromGregorian(current_.year, current_.month, current_.day)
                     : JalaliToDays(current_.year, current_.month, current_.day);
}

void TDzJalaliCalender::setTargetFromDays(int64_t days, bool gregorian)
{
    if (gregorian) {
        const GregorianDate g = GregorianFromDays(days);
        target_ = {g.year, g.month, g.day};
    } else {
        const JalaliDate j = JalaliFromDays(days);
        target_ = {j.year, j.month, j.day};
    }
}

int64_t TDzJalaliCalender::DaysBetween(std::string_view text1, std::string_view text2, bool gregorian)
{
    equal_ = false;
    if (!ValidateDateText(text2, gregorian))
        return -1;
    const int64_t second = currentDays(gregorian);
    if (!ValidateDateText(text1, gregorian))
        return -1;
    const int64_t first = currentDays(gregorian);
    if (first == second) {
        equal_ = true;
        return 0;
    }
    return std::llabs(second - first) - 1;
}

std::string TDzJalaliCalender::JalaliToGregorianText(std::string_view jalali)
{
    if (!ValidateDateText(jalali, false))
        return {};
    setTargetFromDays(currentDays(false), true);
    return joinDate(target_.day, 2, target_.month, 2, target_.year, 4);
}

std::string TDzJalaliCalender::JalaliToGregorianIso(std::string_view jalali)
{
    if (!ValidateDateText(jalali, false))
        return {};
    setTargetFromDays(currentDays(false), true);
    return jalaliText(target_);
}

std::string TDzJalaliCalender::GregorianTextToJalali(std::string_view gregorian)
{
    if (!ValidateDateText(gregorian, true))
        return {};
    setTargetFromDays(currentDays(true), false);
    return jalaliText(target_);
}

std::string TDzJalaliCalender::DateTimeToJalali(double value)
{
    if (value == 0.0)
        return {};
    setTargetFromDays(DateTimeValue(value).datePart(), false);
    return jalaliText(target_);
}

double TDzJalaliCalender::JalaliToDateTime(std::string_view jalali)
{
    if (!ValidateDateText(jalali, false))
        return 0.0;
    return static_cast<double>(currentDays(false));
}

std::string TDzJalaliCalender::JalaliAddDays(std::string_view jalali, int64_t n, std::string_view op)
{
    if (!ValidateDateText(jalali, false))
        return {};
    int64_t days = currentDays(false);
    if (equalsNoCase(op, "add"))
        days += n;
    else if (equalsNoCase(op, "sub"))
        days -= n;
    setTargetFromDays(days, false);
    return jalaliText(target_);
}

std::string TDzJalaliCalender::JalaliWeekdayName(std::string_view text, bool gregorian)
{
    if (!ValidateDateText(text, gregorian))
        return "ERR";
    const int weekday = PlatformWeekday(currentDays(gregorian));
    return std::string(gregorian ? EnglishWeekdayName(weekday) : PersianWeekdayName(weekday));
}

int TDzJalaliCalender::JalaliWeekdayIndex(std::string_view text, bool gregorian)
{
    if (!ValidateDateText(text, gregorian))
        return 0;
    const int weekday = PlatformWeekday(currentDays(gregorian));
    return gregorian ? weekday : PersianWeekdayIndex(weekday);
}

std::string TDzJalaliCalender::JalaliDateWords(std::string_view jalali, int part)
{
    if (!ValidateDateText(jalali, false))
        return {};
    switch (part) {
    case 1:
        return jalaliText(current_).substr(0, 4);
    case 2:
        return std::string(JalaliMonthName(current_.month));
    case 3:
        return std::string(JalaliDayOrdinal(current_.day));
    default:
        return {};
    }
}

std::string TDzJalaliCalender::PadLeft(std::string_view text, int width)
{
    return qelvan::PadLeft(text, width);
}

} // namespace qelvan
