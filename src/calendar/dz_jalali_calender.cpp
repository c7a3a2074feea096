/*
 * A calendar object that reads Jalali "YYYY/MM/DD" or Gregorian "DD/MM/YYYY" texts and converts,
 * compares and names them through day counts from 1899-12-30. Each public conversion except
 * DateTimeToJalali first calls ValidateDateText, which stores the parsed date in current_.
 * currentDays then turns current_ into a day count under the chosen calendar, setTargetFromDays
 * writes the resulting date into target_, and joinDate formats it. JalaliToDays and JalaliFromDays
 * move between Jalali day numbers and these day counts by kDateTimeZeroDayNumber. Calls overwrite
 * current_, target_ and equal_, so Current() holds the last successfully validated date.
 */
#include "calendar/dz_jalali_calender.h"

#include "calendar/persian_names.h"
#include "calendar/text_number.h"

#include <cctype>
#include <cmath>

namespace qelvan {

namespace {

// Folds ASCII case; the unsigned char cast keeps tolower defined for bytes above 127.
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
// The common form, four digits / two / two, written without divisions in a loop.
bool joinCommon(int a, int b, int c, std::string& out)
{
    // Rejects values that would not fit the fixed four/two/two digit slots; for example, (1402, 7,
    // 5) becomes "1402/07/05".
    if (a < 0 || a > 9999 || b < 0 || b > 99 || c < 0 || c > 99)
        return false;
    char text[10] = {static_cast<char>('0' + a / 1000), static_cast<char>('0' + a / 100 % 10),
        static_cast<char>('0' + a / 10 % 10), static_cast<char>('0' + a % 10), '/',
        static_cast<char>('0' + b / 10), static_cast<char>('0' + b % 10), '/',
        static_cast<char>('0' + c / 10), static_cast<char>('0' + c % 10)};
    out.assign(text, 10);
    return true;
}

std::string joinDate(int a, int widthA, int b, int widthB, int c, int widthC)
{
    std::string common;
    if (widthA == 4 && widthB == 2 && widthC == 2 && joinCommon(a, b, c, common))
        return common;
    // The day-first Gregorian layout gets the same fixed-width shortcut; for example, (5, 3, 2024)
    // becomes "05/03/2024".
    if (widthA == 2 && widthB == 2 && widthC == 4 && c >= 0 && c <= 9999 && a >= 0 && a <= 99 && b >= 0
        && b <= 99) {
        const char text[10] = {static_cast<char>('0' + a / 10), static_cast<char>('0' + a % 10), '/',
            static_cast<char>('0' + b / 10), static_cast<char>('0' + b % 10), '/',
            static_cast<char>('0' + c / 1000), static_cast<char>('0' + c / 100 % 10),
            static_cast<char>('0' + c / 10 % 10), static_cast<char>('0' + c % 10)};
        return std::string(text, 10);
    }
    // Any other widths, or values outside the fixed slots, fall through to this general writer.
    char buffer[48];
    char* p = buffer;
    auto put = [&p](int v, int width) {
        char digits[12];
        int n = 0;
        // Negates in unsigned arithmetic, so even the most negative int has a magnitude.
        unsigned u = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
        do {
            digits[n++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u != 0);
        // The sign goes before the padding, so put(-5, 3) writes "-005".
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
    // Puts the year first with widths 4/2/2; JalaliToGregorianIso also uses it for its Gregorian
    // result.
    return joinDate(f.year, 4, f.month, 2, f.day, 2);
}

} // namespace

int64_t JalaliToDays(int64_t year, int month, int day)
{
    // The first six months have 31 days and the rest 30, so month 7 starts after 186 days and
    // month 8 after 216.
    const int before = month <= 7 ? (month - 1) * 31 : 186 + (month - 7) * 30;
    // Subtracting the zero day number turns a Jalali day number into a count from 1899-12-30.
    return DaysBeforeJalaliYear(year) + before + day - 1 - kDateTimeZeroDayNumber;
}

JalaliDate JalaliFromDays(int64_t days)
{
    return DecodeJalaliDay(days + kDateTimeZeroDayNumber);
}

namespace {

// "dddd/dd/dd" or "dd/dd/dddd": the parts of the common form, read directly.
bool commonForm(std::string_view t, bool gregorian, int& a, int& b, int& c)
{
    if (t.size() != 10)
        return false;
    // Slashes must sit at positions 4 and 7 in the Jalali form and at 2 and 5 in the Gregorian
    // one; every other character must be a digit.
    const size_t s1 = gregorian ? 2 : 4;
    const size_t s2 = s1 + 3;
    for (size_t i = 0; i < 10; ++i) {
        const bool slash = i == s1 || i == s2;
        if (slash ? t[i] != '/' : (t[i] < '0' || t[i] > '9'))
            return false;
    }
    auto num = [&t](size_t at, size_t n) {
        int v = 0;
        for (size_t i = at; i < at + n; ++i)
            v = v * 10 + (t[i] - '0');
        return v;
    };
    a = num(0, s1);
    b = num(s1 + 1, 2);
    // For example, "05/03/2024" read as Gregorian gives a = 5, b = 3 and c = 2024.
    c = num(s2 + 1, gregorian ? 4 : 2);
    return true;
}

} // namespace

bool TDzJalaliCalender::ValidateDateText(std::string_view text, bool gregorian)
{
    int pa = 0, pb = 0, pc = 0;
    // Ten-character texts take the digit-by-digit path; anything else, such as "1402/7/5", uses
    // the general split below.
    if (commonForm(text, gregorian, pa, pb, pc)) {
        const int year = gregorian ? pc : pa;
        const int day = gregorian ? pa : pc;
        // pa is the Jalali year or the Gregorian day, and it must be above zero in both cases.
        if (pa <= 0 || pb < 1 || pb > 12 || day <= 0)
            return false;
        if (day > (gregorian ? GregorianMonthLength(year, pb) : JalaliMonthLength(year, pb)))
            return false;
        current_ = {year, pb, day};
        return true;
    }
    const size_t first = text.find('/');
    const size_t second = first == std::string_view::npos ? first : text.find('/', first + 1);
    // Requires exactly two slashes; a third one fails the text.
    if (second == std::string_view::npos || text.find('/', second + 1) != std::string_view::npos)
        return false;
    const auto a = ParseInt(text.substr(0, first));
    const auto month = ParseInt(text.substr(first + 1, second - first - 1));
    const auto c = ParseInt(text.substr(second + 1));
    // ParseInt is empty for a part it cannot read, and that fails the text.
    if (!a || !month || !c)
        return false;
    const int year = gregorian ? *c : *a;
    const int day = gregorian ? *a : *c;
    if (*a <= 0 || *month < 1 || *month > 12 || day <= 0)
        return false;
    // JalaliMonthLength decides which Jalali days exist.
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
    // text2 is converted before text1 is validated, because validation overwrites current_. equal_
    // was reset first, so a failed call never leaves it true.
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
    // Returns the distance minus one: 1402/01/01 and 1402/01/03 are 2 days apart and give 1, while
    // neighbouring days give 0 with Equal() false.
    return std::llabs(second - first) - 1;
}

std::string TDzJalaliCalender::JalaliToGregorianText(std::string_view jalali)
{
    if (!ValidateDateText(jalali, false))
        return {};
    setTargetFromDays(currentDays(false), true);
    // Formats day first, as DD/MM/YYYY.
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
    // A value of exactly zero counts as no date.
    if (value == 0.0)
        return {};
    // Only the truncated date part is used; the time is dropped.
    setTargetFromDays(DateTimeValue(value).datePart(), false);
    return jalaliText(target_);
}

double TDzJalaliCalender::JalaliToDateTime(std::string_view jalali)
{
    if (!ValidateDateText(jalali, false))
        return 0.0;
    // Returns whole days only, with no time fraction.
    return static_cast<double>(currentDays(false));
}

std::string TDzJalaliCalender::JalaliAddDays(std::string_view jalali, int64_t n, std::string_view op)
{
    if (!ValidateDateText(jalali, false))
        return {};
    int64_t days = currentDays(false);
    // An unknown op leaves the day count unchanged, so the result is the input normalised, for
    // example "1402/1/5" becomes "1402/01/05".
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
    // PlatformWeekday counts Sunday as 1; Jalali texts get their names through the Persian weekday
    // table.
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
        // Reads current_ directly and takes the first four characters of the padded year.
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
    // Qualified so the call reaches the free function rather than this static member.
    return qelvan::PadLeft(text, width);
}

} // namespace qelvan
