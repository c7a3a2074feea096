/*
 * Checks TimeSlot's minute truncation and Scale on durations built from kSecond and kMinute.
 */
#include "calc/engine/time.h"

#include <gtest/gtest.h>

namespace qelvan::calc {
namespace {

TEST(TimeSlot, HoldsWholeMinutes)
{
    // Seconds are dropped, 2:10:59 becomes 2:10, and a negative value becomes 0.
    EXPECT_EQ(TimeSlot::of(HoursMinutes(2, 10) + 59 * kSecond).value(), HoursMinutes(2, 10));
    EXPECT_EQ(TimeSlot::of(-kMinute).value(), 0);
    // 30 seconds is under a minute, so the slot is 0 and not positive.
    EXPECT_FALSE(TimeSlot::of(30 * kSecond).positive());
    // Scale multiplies: 60 minutes times 1.5 gives 90.
    EXPECT_EQ(Scale(HoursMinutes(1, 0), 1.5), HoursMinutes(1, 30));
}

} // namespace
} // namespace qelvan::calc
