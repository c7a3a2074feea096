/*
 * Maps 1-based numbers to fixed UTF-8 names: Jalali months, day ordinals, and weekday names in
 * Persian and English. Every lookup goes through pick, which checks the range and returns an empty
 * view otherwise; the views point at string literals, so they stay valid for the whole program.
 */
#include "calendar/persian_names.h"

#include <array>

namespace qelvan {

namespace {

constexpr std::array<std::string_view, 12> kMonthNames = {
    "فروردين",
    "ارديبهشت",
    "خرداد",
    "تير",
    "مرداد",
    "شهريور",
    "مهر",
    "آبان",
    "آذر",
    "دي",
    "بهمن",
    "اسفند",
};

constexpr std::array<std::string_view, 31> kDayOrdinals = {
    "يکم",
    "دوم",
    "سوم",
    "چهارم",
    "پنجم",
    "ششم",
    "هفتم",
    "هشتم",
    "نهم",
    "دهم",
    "يازدهم",
    "دوازدهم",
    "سيزدهم",
    "چهاردهم",
    "پانزدهم",
    "شانزدهم",
    "هفدهم",
    "هجدهم",
    "نوزدهم",
    "بيستم",
    "بيست و يکم",
    "بيست و دوم",
    "بيست و سوم",
    "بيست و چهارم",
    "بيست و پنجم",
    "بيست و ششم",
    "بيست و هفتم",
    "بيست و هشتم",
    "بيست و نهم",
    "سي ام",
    "سي و يکم",
};

// Ordered from Sunday to follow the platform's weekday numbering, not the Saturday-first order of
// PersianWeekdayIndex.
constexpr std::array<std::string_view, 7> kPersianWeekdays = {
    "يكشنبه",
    "دوشنبه",
    "سه شنبه",
    "چهارشنبه",
    "پنجشنبه",
    "جمعه",
    "شنبه",
};

constexpr std::array<std::string_view, 7> kEnglishWeekdays = {
    "Sun",
    "Mon",
    "Tue",
    "Wed",
    "Thu",
    "Fri",
    "Sat",
};

// N is the table size, so index 0, negatives and anything past N all give an empty view.
template <size_t N> std::string_view pick(const std::array<std::string_view, N>& table, int index)
{
    return index >= 1 && index <= static_cast<int>(N) ? table[static_cast<size_t>(index - 1)]
                                                      : std::string_view{};
}

} // namespace

std::string_view JalaliMonthName(int month)
{
    return pick(kMonthNames, month);
}
std::string_view JalaliDayOrdinal(int day)
{
    return pick(kDayOrdinals, day);
}
std::string_view PersianWeekdayName(int platformWeekday)
{
    return pick(kPersianWeekdays, platformWeekday);
}
std::string_view EnglishWeekdayName(int platformWeekday)
{
    return pick(kEnglishWeekdays, platformWeekday);
}

} // namespace qelvan
