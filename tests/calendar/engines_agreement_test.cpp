// Both calendar engines against each other and against ICU's Persian
// calendar, on every day of 1300/01/01 .. 1498/12/29, in both directions.

#include "calendar/dz_jalali_calender.h"
#include "calendar/jalali_day_number.h"
#include "calendar/text_number.h"
#include "support/icu_persian.h"

#include <gtest/gtest.h>

#include <string>

namespace qelvan {
namespace {

std::string gregorianText(const GregorianDate& g)
{
    return PadLeft(std::to_string(g.day), 2) + "/" + PadLeft(std::to_string(g.month), 2) + "/"
        + std::to_string(g.year);
}

TEST(CalendarEngines, AgreeWithEachOtherAndWithIcuOnEveryDay)
{
    testing::IcuPersianCalendar icu;
    TDzJalaliCalender dz;
    const int32_t first = JalaliToDayNumber("1300/01/01");
    const int32_t last = JalaliToDayNumber("1498/12/29");
    int checked = 0;
    for (int32_t number = first; number <= last; ++number) {
        const JalaliDate j = DecodeJalaliDay(number);
        const std::string jalali = DayNumberToJalali(number);
        const int64_t days = static_cast<int64_t>(DayNumberToDateTime(number));

        // Gregorian to Jalali, both engines and ICU.
        const auto fromIcu = icu.fromDays(days);
        ASSERT_EQ(j, (JalaliDate{fromIcu.year, fromIcu.month, fromIcu.day})) << jalali;
        const std::string g = gregorianText(GregorianFromDays(days));
        ASSERT_EQ(dz.GregorianTextToJalali(g), jalali) << g;

        // Jalali to Gregorian, both engines and ICU.
        ASSERT_EQ(icu.toDays(j.year, j.month, j.day), days) << jalali;
        ASSERT_EQ(dz.JalaliToGregorianText(jalali), g) << jalali;
        ASSERT_EQ(JalaliToDayNumber(jalali), number);
        ++checked;
    }
    EXPECT_EQ(checked, last - first + 1);
}

} // namespace
} // namespace qelvan
