/*
 * Checks the Jalali day-number functions: the leap rule, parsing "year/month/day" text into day
 * numbers and printing it back, refusing impossible dates with one Persian message, a day-by-day
 * round trip over two whole cycles, and weekday numbering. The first day of a year has the day
 * number DaysBeforeJalaliYear of that year, and 0 prints as "01/01/01".
 */
#include "calendar/jalali_day_number.h"

#include "core/user_error.h"

#include <gtest/gtest.h>

namespace qelvan {
namespace {

TEST(JalaliLeap, ThirtyThreeYearRule)
{
    // 1399, 1403 and 1408 are four and then five years apart, so leap years do not simply fall
    // every fourth year.
    for (int year : {1399, 1403, 1408, 1412, 1375, 1391})
        EXPECT_TRUE(IsJalaliLeapYear(year)) << year;
    for (int year : {1386, 1400, 1404, 1407, 1419, 1402})
        EXPECT_FALSE(IsJalaliLeapYear(year)) << year;
    // Years 1 to 33 make one whole cycle, so the days between the starts of year 1 and year 34
    // equal the cycle constant.
    EXPECT_EQ(DaysBeforeJalaliYear(34) - DaysBeforeJalaliYear(1), kDaysPerJalaliCycle);
}

TEST(JalaliToDayNumber, KnownDates)
{
    struct Case {
        const char* text;
        int32_t number;
    };
    // 1399 is a leap year, so 1399/12/30 is day 365 after its first day, and 1400/01/01 follows at
    // +366.
    const Case cases[] = {
        {"1399/01/01", 510609},
        {"", 0},
        {"01/01/01", 0},
        {"1399/12/30", 510609 + 365},
        {"1400/01/01", 510609 + 366},
        {"1402/5/7", 511835}, // short parts are accepted
        {"1402/05/07", 511835},
        {"0001402/005/0007", 511835}, // any number of digits
        {" 1402/05/07 ", 511835},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JalaliToDayNumber(c.text), c.number) << c.text;
    EXPECT_DOUBLE_EQ(DayNumberToDateTime(510609), 43910.0); // 2020-03-20
}

TEST(JalaliToDayNumber, WrongDatesRaiseThePersianMessage)
{
    // Each text fails for a different reason: day 30 of the last month in the common year 1400,
    // month 13 or 0, day 0, day 31 in month 7, year 0 or five digits, a letter, the wrong
    // separator, too few or too many parts, or a sign.
    const char* wrong[] = {"1400/12/30", "1402/13/01", "1402/00/10", "1402/01/00", "1402/07/31", "0/01/01",
        "10000/01/01", "1402/x/01", "1402-01-01", "1402/01", "abc", "1402/01/01/01", "-5/01/01"};
    for (const char* text : wrong) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(TryJalaliToDayNumber(text));
        try {
            JalaliToDayNumber(text);
            ADD_FAILURE() << "no error";
        } catch (const UserError& e) {
            EXPECT_EQ(e.message(), kWrongDateMessage);
        }
    }
}

TEST(DayNumberToJalali, PaddingRules)
{
    EXPECT_EQ(DayNumberToJalali(0), "01/01/01");
    EXPECT_EQ(DayNumberToJalali(510609), "1399/01/01");
    EXPECT_EQ(DayNumberToJalali(510609.75), "1399/01/01"); // the time fraction is dropped
    EXPECT_EQ(DayNumberToJalali(DaysBeforeJalaliYear(99)), "99/01/01");
}

// Every day of two full cycles decodes to the date that encodes it, the days
// follow each other without gaps, and the cycle-end years have 365 days.
TEST(DecodeJalaliDay, RoundTripsEveryDayOfTwoCycles)
{
    // Starting one below the first day of 1387 makes each ++expected the next number, so any gap
    // or repeat fails at once; 1387 to 1452 is 66 years, two cycles of 33.
    int32_t expected = DaysBeforeJalaliYear(1387) - 1;
    for (int year = 1387; year <= 1452; ++year) {
        int yearDays = 0;
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= JalaliMonthLength(year, month); ++day) {
                int32_t number = 0;
                ASSERT_TRUE(EncodeJalaliDay(year, month, day, number));
                ASSERT_EQ(number, ++expected);
                ASSERT_EQ(DecodeJalaliDay(number), (JalaliDate{year, month, day}));
                ++yearDays;
            }
        }
        EXPECT_EQ(yearDays, IsJalaliLeapYear(year) ? 366 : 365) << year;
    }
    EXPECT_EQ(DayNumberToJalali(JalaliToDayNumber("1419/12/29")), "1419/12/29");
    // 1419 ends a cycle with 365 days, so 12/29 round-trips and 12/30 is refused.
    EXPECT_FALSE(TryJalaliToDayNumber("1419/12/30"));
    EXPECT_EQ(DayNumberToJalali(JalaliToDayNumber("1386/12/29") + 1), "1387/01/01");
}

TEST(JalaliWeekday, PlatformNumbering)
{
    // Weekdays run from 1 for Sunday to 7 for Saturday, and only the whole day counts: 510609 +
    // 2.5 is still the Sunday after that Friday.
    EXPECT_EQ(JalaliWeekday(510609), 6); // 1399/01/01 was a Friday
    EXPECT_EQ(JalaliWeekday(510609 + 1), 7); // Saturday
    EXPECT_EQ(JalaliWeekday(510609 + 2.5), 1); // Sunday, whatever the time
    EXPECT_EQ(JalaliWeekday(kDateTimeZeroDayNumber), 7);
}

TEST(TodayDayNumber, CarriesTheTimeOfDay)
{
    const double today = TodayDayNumber();
    EXPECT_GT(today, JalaliToDayNumber("1405/01/01"));
    EXPECT_LT(today, JalaliToDayNumber("1500/01/01"));
}

} // namespace
} // namespace qelvan
