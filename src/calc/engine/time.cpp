/*
 * Cuts a time to whole minutes of its time of day, and scales a duration by a factor to the
 * nearest millisecond.
 */
#include "calc/engine/time.h"

#include <cmath>

namespace qelvan::calc {

TimeSlot TimeSlot::of(Millis value)
{
    TimeSlot slot;
    if (value > 0)
        slot.minutes_ = static_cast<int>((value % kDay) / kMinute);
    return slot;
}

Millis Scale(Millis value, double factor)
{
    return static_cast<Millis>(std::llround(static_cast<double>(value) * factor));
}

} // namespace qelvan::calc
