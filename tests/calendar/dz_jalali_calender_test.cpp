/*
 * Checks TDzJalaliCalender's text-based date work: validating Jalali yyyy/mm/dd or Gregorian
 * dd/mm/yyyy texts, converting between them and to date-time values, counting and adding days, and
 * naming weekdays and date parts. ValidateDateText leaves the parsed parts in Current, and
 * DaysBetween sets the Equal flag, so those reads must follow the call. Invalid input gives an
 * empty text, 0, -1 or ERR, depending on the method.
 */
#include "calendar/dz_jalali_calender.h"

#include <gtest/gtest.h>

namespace qelvan {
namespace {

TEST(TDzJalaliCalender, ValidatesTextForms)
{
    struct Case {
        const char* text;
        bool gregorian;
        bool valid;
    };
    // Jalali parts need not be padded. 1399 has a 30th of month 12 but 1400 does not, and month 7
    // stops at 30 days. Gregorian texts are day/month/year: 2100 is not a leap year, but 2000 is.
    const Case cases[] = {
        {"1402/05/07", false, true},
        {"1402/5/7", false, true},
        {"1399/12/30", false, true},
        {"1400/12/30", false, false},
        {"1402/13/01", false, false},
        {"1402/01/01/01", false, false},
        {"1402/01", false, false},
        {"0/01/01", false, false},
        {"1402/07/31", false, false},
        {"1402/x/01", false, false},
        {"", false, false},
        {"29/02/2024", true, true},
        {"29/02/2100", true, false},
        {"29/02/2000", true, true},
        {"31/04/2021", true, false},
        {"01/13/2021", true, false},
        {"00/01/2021", true, false},
        {"01/01/2021/1", true, false},
    };
    TDzJalaliCalender c;
    for (const Case& k : cases)
        EXPECT_EQ(c.ValidateDateText(k.text, k.gregorian), k.valid) << k.text;
    // A valid text leaves its year, month and day in Current.
    ASSERT_TRUE(c.ValidateDateText("1402/5/7", false));
    EXPECT_EQ(c.Current().year, 1402);
    EXPECT_EQ(c.Current().month, 5);
    EXPECT_EQ(c.Current().day, 7);
}

TEST(TDzJalaliCalender, DaysBetweenAndItsEqualFlag)
{
    TDzJalaliCalender c;
    EXPECT_EQ(c.DaysBetween("1402/01/01", "1402/01/01", false), 0);
    EXPECT_TRUE(c.Equal());
    // DaysBetween returns the distance minus one, so dates one day apart give 0 and a 365-day year
    // gives 364.
    EXPECT_EQ(c.DaysBetween("1402/01/02", "1402/01/01", false), 0); // one step, minus one
    EXPECT_FALSE(c.Equal());
    EXPECT_EQ(c.DaysBetween("1402/01/01", "1403/01/01", false), 364);
    EXPECT_EQ(c.DaysBetween("1403/01/01", "1402/01/01", false), 364); // order does not matter
    // 28 February to 1 March 2024 crosses the leap day, so the distance is 2, giving 1. An invalid
    // date gives -1.
    EXPECT_EQ(c.DaysBetween("01/03/2024", "28/02/2024", true), 1);
    EXPECT_EQ(c.DaysBetween("1402/13/01", "1402/01/01", false), -1);
}

TEST(TDzJalaliCalender, ConvertsBetweenTextForms)
{
    TDzJalaliCalender c;
    EXPECT_EQ(c.JalaliToGregorianText("1399/01/01"), "20/03/2020");
    EXPECT_EQ(c.JalaliToGregorianText("1400/01/01"), "21/03/2021");
    // The Gregorian text is day/month/year, while JalaliToGregorianIso puts the year first.
    EXPECT_EQ(c.GregorianTextToJalali("01/01/2021"), "1399/10/12");
    EXPECT_EQ(c.JalaliToGregorianIso("1402/05/07"), "2023/07/29");
    EXPECT_EQ(c.JalaliToGregorianText("1400/12/30"), "");
    EXPECT_EQ(c.GregorianTextToJalali("29/02/2023"), "");
    // 1399/01/01 is 2020-03-20, day 43910 of the platform count. An invalid date gives 0.0.
    EXPECT_DOUBLE_EQ(c.JalaliToDateTime("1399/01/01"), 43910.0);
    EXPECT_DOUBLE_EQ(c.JalaliToDateTime("1399/13/01"), 0.0);
    // The time fraction is ignored, and 0.0 gives an empty text.
    EXPECT_EQ(c.DateTimeToJalali(43910.75), "1399/01/01");
    EXPECT_EQ(c.DateTimeToJalali(0.0), "");
}

// 1 Farvardin from the official table, including the years where a rule
// based on the Gregorian leap year goes wrong.
TEST(TDzJalaliCalender, NewYearDaysOfTheOfficialTable)
{
    struct Case {
        const char* jalali;
        const char* gregorian;
    };
    const Case cases[] = {
        {"1403/01/01", "20/03/2024"},
        {"1404/01/01", "21/03/2025"},
        {"1405/01/01", "21/03/2026"},
        {"1406/01/01", "21/03/2027"},
        {"1407/01/01", "20/03/2028"},
        {"1408/01/01", "20/03/2029"},
        {"1409/01/01", "21/03/2030"},
        {"1407/12/29", "19/03/2029"},
        {"1408/12/30", "20/03/2030"},
    };
    TDzJalaliCalender c;
    for (const Case& k : cases) {
        EXPECT_EQ(c.JalaliToGregorianText(k.jalali), k.gregorian) << k.jalali;
        EXPECT_EQ(c.GregorianTextToJalali(k.gregorian), k.jalali) << k.gregorian;
    }
    // The last month of 1407 ends on the 29th, while 1408's has a 30th.
    EXPECT_FALSE(c.ValidateDateText("1407/12/30", false));
    EXPECT_TRUE(c.ValidateDateText("1408/12/30", false));
}

TEST(TDzJalaliCalender, AddDays)
{
    TDzJalaliCalender c;
    // The mode text is case-insensitive: add and ADD add days, and Sub subtracts them.
    EXPECT_EQ(c.JalaliAddDays("1402/12/29", 1, "add"), "1403/01/01");
    // The last month of 1403 has a 30th, so one day after 1403/12/29 stays in 1403.
    EXPECT_EQ(c.JalaliAddDays("1403/12/29", 1, "ADD"), "1403/12/30");
    EXPECT_EQ(c.JalaliAddDays("1403/01/01", 1, "Sub"), "1402/12/29");
    EXPECT_EQ(c.JalaliAddDays("1402/5/7", 365, "add"), "1403/05/07");
    EXPECT_EQ(c.JalaliAddDays("1403/5/7", 365, "add"), "1404/05/06"); // 1403 is leap
    // An unknown mode returns the date unchanged but padded, while an invalid date gives an empty
    // text.
    EXPECT_EQ(c.JalaliAddDays("1402/05/07", 3, "mul"), "1402/05/07");
    EXPECT_EQ(c.JalaliAddDays("1402/13/07", 3, "add"), "");
}

TEST(TDzJalaliCalender, WeekdayNamesAndIndexes)
{
    TDzJalaliCalender c;
    // 1399/01/01 = 2020-03-20, a Friday
    EXPECT_EQ(c.JalaliWeekdayName("1399/01/01", false), "جمعه");
    EXPECT_EQ(c.JalaliWeekdayName("1399/01/02", false), "شنبه");
    EXPECT_EQ(c.JalaliWeekdayName("1399/01/03", false), "يكشنبه");
    // Gregorian mode names the weekday in English, and an invalid date gives ERR.
    EXPECT_EQ(c.JalaliWeekdayName("20/03/2020", true), "Fri");
    EXPECT_EQ(c.JalaliWeekdayName("1399/13/01", false), "ERR");
    // Jalali indexes run from Saturday = 1 to Friday = 7. Gregorian mode uses the platform count,
    // where the same Friday is 6. An invalid date gives 0.
    EXPECT_EQ(c.JalaliWeekdayIndex("1399/01/01", false), 7);
    EXPECT_EQ(c.JalaliWeekdayIndex("1399/01/02", false), 1);
    EXPECT_EQ(c.JalaliWeekdayIndex("20/03/2020", true), 6);
    EXPECT_EQ(c.JalaliWeekdayIndex("1399/13/01", false), 0);
}

TEST(TDzJalaliCalender, DateWordsAndPadding)
{
    TDzJalaliCalender c;
    // Part 1 is the year, 2 the month name and 3 the day in words. An invalid date such as
    // 1402/12/31 gives an empty text.
    EXPECT_EQ(c.JalaliDateWords("1402/05/07", 1), "1402");
    EXPECT_EQ(c.JalaliDateWords("1402/05/07", 2), "مرداد");
    EXPECT_EQ(c.JalaliDateWords("1402/12/31", 3), "");
    EXPECT_EQ(c.JalaliDateWords("1402/01/31", 3), "سي و يکم");
    EXPECT_EQ(c.JalaliDateWords("1402/10/01", 2), "دي");
    EXPECT_EQ(c.JalaliDateWords("1402/10/01", 3), "يکم");
    // PadLeft fills with zeros up to the width and leaves 1402, already longer than 2, as it is.
    EXPECT_EQ(TDzJalaliCalender::PadLeft("7", 2), "07");
    EXPECT_EQ(TDzJalaliCalender::PadLeft("1402", 2), "1402");
    EXPECT_EQ(TDzJalaliCalender::PadLeft("", 3), "000");
}

} // namespace
} // namespace qelvan
