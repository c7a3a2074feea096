/*
 * Maps stored SETIOMODE values to punch kinds and their shown texts, and renders a Punch's day and
 * minute as date, time and date-time value.
 */
#include "punches/punch.h"

#include "calendar/jalali_day_number.h"
#include "core/clock_time.h"

namespace qelvan::punches {

PunchKind PunchKindOf(int stored)
{
    switch (stored) {
    case 1:
        return PunchKind::Leave;
    case 2:
        return PunchKind::Mission;
    default:
        return PunchKind::Punch;
    }
}

std::string_view PunchKindText(PunchKind kind)
{
    switch (kind) {
    case PunchKind::Leave:
        return "مرخصي";
    case PunchKind::Mission:
        return "ماموريت";
    case PunchKind::Punch:
        break;
    }
    // An ordinary punch shows no text.
    return {};
}

std::string Punch::dateText() const
{
    return DayNumberToJalali(day);
}

std::string Punch::timeText() const
{
    return TimeText(minute * kMinute);
}

double Punch::dateTime() const
{
    // Minute and second become seconds of the day and then a fraction of it: minute 495, second 42
    // adds 29742/86400.
    return DayNumberToDateTime(day) + (minute * 60 + second) / 86400.0;
}

} // namespace qelvan::punches
