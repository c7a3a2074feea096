/*
 * Checks the Gregorian day-number helpers and DateTimeValue against day 0 = 1899-12-30, the zero
 * of the platform's date-time values. Day numbers and dates must convert both ways. The leap rule
 * and month lengths drive a day-by-day walk, and DateTimeValue splits a day count with a fraction
 * into a date and a clock time.
 */
#include "calendar/date_time_value.h"

#include <gtest/gtest.h>

namespace qelvan {
namespace {

TEST(GregorianDays, KnownDatesFromThePlatformZero)
{
    struct Case {
        int y, m, d;
        int64_t days;
    };
    // 1900 is not a leap year, so 1900-03-01 is day 61: 2 + 31 + 28.
    const Case cases[] = {
        {1899, 12, 30, 0},
        {1899, 12, 31, 1},
        {1900, 1, 1, 2},
        {1900, 3, 1, 61},
        {1970, 1, 1, 25569},
        {2000, 2, 29, 36585},
        {2020, 3, 20, 43910},
        {1600, 1, 1, -109571},
        {2100, 3, 1, 73110},
        {1899, 12, 29, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << '-' << c.m << '-' << c.d);
        EXPECT_EQ(DaysFromGregorian(c.y, c.m, c.d), c.days);
        EXPECT_EQ(GregorianFromDays(c.days), (GregorianDate{c.y, c.m, c.d}));
    }
}

TEST(GregorianDays, RoundTripAndStepByOneDayOverFourCenturies)
{
    GregorianDate expected{1700, 1, 1};
    // Walks every day from 1700 through 2100, crossing the skipped leap days of 1700, 1800, 1900
    // and 2100 and the kept one of 2000. The expected date is stepped by hand using
    // GregorianMonthLength.
    for (int64_t days = DaysFromGregorian(1700, 1, 1); days < DaysFromGregorian(2101, 1, 1); ++days) {
        ASSERT_EQ(GregorianFromDays(days), expected) << days;
        if (++expected.day > GregorianMonthLength(expected.year, expected.month)) {
            expected.day = 1;
            if (++expected.month > 12) {
                expected.month = 1;
                ++expected.year;
            }
        }
    }
}

TEST(GregorianLeap, FullRuleWithFourHundredYearException)
{
    EXPECT_TRUE(IsGregorianLeapYear(2000));
    EXPECT_TRUE(IsGregorianLeapYear(2028));
    EXPECT_FALSE(IsGregorianLeapYear(1900));
    EXPECT_FALSE(IsGregorianLeapYear(2100));
    EXPECT_TRUE(IsGregorianLeapYear(2400));
    EXPECT_EQ(GregorianMonthLength(2100, 2), 28);
    EXPECT_EQ(GregorianMonthLength(2024, 2), 29);
}

TEST(PlatformWeekday, SundayIsOne)
{
    // Weekdays run from Sunday = 1 to Saturday = 7, and negative day numbers wrap the same way.
    EXPECT_EQ(PlatformWeekday(0), 7); // 1899-12-30, Saturday
    EXPECT_EQ(PlatformWeekday(1), 1); // Sunday
    EXPECT_EQ(PlatformWeekday(-1), 6); // Friday
    EXPECT_EQ(PlatformWeekday(DaysFromGregorian(2020, 3, 20)), 6); // a Friday
}

TEST(DateTimeValue, DateAndTimeParts)
{
    const auto v = DateTimeValue::fromGregorian(2020, 3, 20, 16, 45, 30, 250);
    ASSERT_TRUE(v);
    // datePart is the whole-day count, 43910 for 2020-03-20.
    EXPECT_EQ(v->datePart(), 43910);
    EXPECT_EQ(v->date(), (GregorianDate{2020, 3, 20}));
    EXPECT_EQ(v->time(), (ClockTime{16, 45, 30, 250}));

    // Before the zero date the fraction's magnitude is the time of the day.
    const auto before = DateTimeValue::fromGregorian(1899, 12, 29, 6, 0);
    ASSERT_TRUE(before);
    // Day -1 at 06:00 is stored as -(1 + 0.25) = -1.25, not as -1 + 0.25.
    EXPECT_DOUBLE_EQ(before->days(), -1.25);
    EXPECT_EQ(before->date(), (GregorianDate{1899, 12, 29}));
    EXPECT_EQ(before->time(), (ClockTime{6, 0, 0, 0}));

    // A time that rounds to 24:00 moves to the next day.
    const auto parts = DateTimeValue(43910.9999999999).dateTime();
    EXPECT_EQ(parts.date, (GregorianDate{2020, 3, 21}));
    EXPECT_EQ(parts.time, (ClockTime{}));
}

TEST(DateTimeValue, RejectsPartsOutOfRange)
{
    // 2021 has no 29 February, and month 13, hour 24 and minute 60 are out of range, so each call
    // gives an empty result.
    EXPECT_FALSE(DateTimeValue::fromGregorian(2021, 2, 29));
    EXPECT_FALSE(DateTimeValue::fromGregorian(2020, 13, 1));
    EXPECT_FALSE(DateTimeValue::fromGregorian(2020, 1, 1, 24));
    EXPECT_FALSE(DateTimeValue::fromGregorian(2020, 1, 1, 0, 60));
}

} // namespace
} // namespace qelvan
