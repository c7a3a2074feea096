/*
 * Checks the clock-time helpers: formatting milliseconds as HH:MM, strict and lenient parsing of
 * times of day, reading and writing durations in minutes longer than a day, and the minutes of a
 * span that fall inside a window such as a break.
 */
#include "core/clock_time.h"

#include <gtest/gtest.h>

namespace qelvan {
namespace {

TEST(TimeText, WrapsDropsSecondsAndNeverGoesNegative)
{
    struct Case {
        Millis value;
        const char* text;
    };
    // A full day plus one hour wraps to 01:00, 59 seconds are dropped instead of rounded up, and a
    // negative value prints as 00:00.
    const Case cases[] = {
        {0, "00:00"},
        {HoursMinutes(1, 59) + 59 * kSecond, "01:59"},
        {HoursMinutes(23, 59), "23:59"},
        {kDay + HoursMinutes(1, 0), "01:00"},
        {-HoursMinutes(0, 15), "00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeText(c.value), c.text) << c.value;
}

TEST(TimeReading, StrictAndLenient)
{
    EXPECT_EQ(ReadTimeStrict("08:05"), HoursMinutes(8, 5));
    // Surrounding spaces, tabs and line ends are ignored, and the hour may have one digit.
    EXPECT_EQ(ReadTimeStrict(" 8:05 "), HoursMinutes(8, 5));
    EXPECT_EQ(ReadTimeStrict("08:05\t\r\n"), HoursMinutes(8, 5));
    EXPECT_EQ(ReadTimeStrict("16:00:30"), HoursMinutes(16, 0) + 30 * kSecond);
    // Strict reading refuses empty text, hour 24, minute 60, a missing colon, extra fields, a sign
    // and three-digit hours.
    for (const char* bad : {"", ":", "24:00", "08:60", "8", "ab:cd", "08:00:00:00", "-1:00", "080:00"})
        EXPECT_FALSE(ReadTimeStrict(bad)) << bad;
    // Lenient reading turns text it cannot read into 0.
    EXPECT_EQ(ReadTimeLenient("garbage"), 0);
    EXPECT_EQ(ReadTimeLenient("07:30"), HoursMinutes(7, 30));
}

TEST(Durations, ReadAndWrittenBeyondADay)
{
    EXPECT_EQ(ReadDurationMinutes("00:01"), 1);
    EXPECT_EQ(ReadDurationMinutes("7:30"), 450);
    // Hours may go past 24: 125:05 is 7505 minutes, but 1000 hours, seconds, minute 60 and a sign
    // are refused.
    EXPECT_EQ(ReadDurationMinutes("125:05"), 125 * 60 + 5);
    for (const char* bad : {"zz", "", "1:60", "00:00:30", "1000:00", "-1:00", "1,5"})
        EXPECT_FALSE(ReadDurationMinutes(bad)) << bad;
    EXPECT_EQ(DurationText(0), "00:00");
    EXPECT_EQ(DurationText(450), "07:30");
    EXPECT_EQ(DurationText(125 * 60 + 5), "125:05");
    // A negative duration keeps its sign: -90 minutes is -01:30.
    EXPECT_EQ(DurationText(-90), "-01:30");
}

TEST(OverlapMinutes, OnlyThePartInsideTheWindow)
{
    const Millis b1 = HoursMinutes(13, 0), b2 = HoursMinutes(13, 30);
    // Only the part inside the 13:00–13:30 window counts: 12:00–13:15 gives 15; a span that only
    // touches the edge or runs backwards gives 0.
    EXPECT_EQ(OverlapMinutes(HoursMinutes(12, 0), HoursMinutes(14, 0), b1, b2), 30); // encloses the break
    EXPECT_EQ(OverlapMinutes(HoursMinutes(13, 10), HoursMinutes(13, 20), b1, b2), 10); // inside it
    EXPECT_EQ(OverlapMinutes(HoursMinutes(12, 0), HoursMinutes(13, 15), b1, b2), 15);
    EXPECT_EQ(OverlapMinutes(HoursMinutes(13, 30), HoursMinutes(15, 0), b1, b2), 0); // touches
    EXPECT_EQ(OverlapMinutes(HoursMinutes(9, 0), HoursMinutes(10, 0), b1, b2), 0);
    EXPECT_EQ(OverlapMinutes(HoursMinutes(13, 20), HoursMinutes(13, 10), b1, b2), 0); // reversed span
}

} // namespace
} // namespace qelvan
