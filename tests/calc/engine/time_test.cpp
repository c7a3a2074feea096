#include "calc/engine/time.h"

#include <gtest/gtest.h>

namespace qelvan::calc {
namespace {

TEST(TimeText, WrapsDropsSecondsAndNeverGoesNegative)
{
    struct Case {
        Millis value;
        const char* text;
    };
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
    EXPECT_EQ(ReadTimeStrict(" 8:05 "), HoursMinutes(8, 5));
    EXPECT_EQ(ReadTimeStrict("16:00:30"), HoursMinutes(16, 0) + 30 * kSecond);
    for (const char* bad : {"", ":", "24:00", "08:60", "8", "ab:cd", "08:00:00:00", "-1:00"})
        EXPECT_FALSE(ReadTimeStrict(bad)) << bad;
    EXPECT_EQ(ReadTimeLenient("garbage"), 0);
    EXPECT_EQ(ReadTimeLenient("07:30"), HoursMinutes(7, 30));
}

TEST(TimeSlot, HoldsWholeMinutes)
{
    EXPECT_EQ(TimeSlot::of(HoursMinutes(2, 10) + 59 * kSecond).value(), HoursMinutes(2, 10));
    EXPECT_EQ(TimeSlot::of(-kMinute).value(), 0);
    EXPECT_FALSE(TimeSlot::of(30 * kSecond).positive());
    EXPECT_EQ(Scale(HoursMinutes(1, 0), 1.5), HoursMinutes(1, 30));
}

} // namespace
} // namespace qelvan::calc
