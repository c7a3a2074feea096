// Lateness and early leaving of one day, with the leave and mission
// intervals that excuse them.

#include "calc/engine/stage.h"
#include "calc/engine/texts.h"

#include <cstdlib>

namespace qelvan::calc {

namespace {

// The starting search distance: a leave is picked only if its end lies less than 20:10 from the
// entry.
constexpr Millis kNearestLeaveEnd = HoursMinutes(20, 10);

// Adds the lateness of one late entry to total. Without intervals it is the time from shift entry
// to punch entry, less the break already passed when the shift spans the break. Shift 8:00-16:00,
// break 12:00-12:30 and entry 12:15 give 4:15 - 0:15 = 4:00.
void lateEntry(DayContext& c, Millis pin, Millis shiftIn, Millis shiftOut, Millis& total)
{
    auto& intervals = c.day.Intervals;
    if (intervals.empty()) {
        total += pin - shiftIn;
        if (shiftIn < c.bf && shiftOut > c.bt && pin >= c.bf)
            total -= std::min(c.bt, pin) - c.bf;
        return;
    }
    TMorkhasi* picked = nullptr;
    Millis nearest = kNearestLeaveEnd;
    // Picks the unused interval starting at or before the entry whose end is nearest to it; on a
    // tie the earlier one is kept.
    for (TMorkhasi& v : intervals) {
        if (v.Used || v.From > pin)
            continue;
        const Millis distance = std::llabs(v.To - pin);
        if (distance < nearest) {
            nearest = distance;
            picked = &v;
        }
    }
    if (!picked) {
        total += pin - shiftIn;
        if (pin >= c.bf)
            total -= std::min(c.bt, pin) - c.bf;
        return;
    }
    TMorkhasi& v = *picked;
    // An entry before the leave's end only warns; an entry after it adds the gap.
    if (pin < v.To) {
        c.report(kWarnEntryBeforeLeaveEnd);
    } else if (pin > v.To) {
        c.report(kWarnEntryAfterLeaveEnd);
        total += pin - v.To;
        // Only the break time that falls between the leave's end and the entry.
        if (pin >= c.bf && c.bf != 0)
            total -= PositivePart(std::min(c.bt, pin) - std::max(c.bf, v.To));
    }
    // Used is shared with earlyExit through the day's intervals, so an interval excuses one late
    // entry or early exit only.
    v.Used = true;
    // A leave starting after the shift entry leaves that first stretch unexcused, so it counts
    // too.
    if (v.From > shiftIn) {
        c.report(kWarnLeaveStartsAfterShift);
        total += v.From - shiftIn;
        if (pin >= c.bf)
            total -= std::min(c.bt, pin) - c.bf;
    } else if (v.From < shiftIn) {
        c.report(kWarnLeaveStartsBeforeShift);
    }
}

void earlyExit(DayContext& c, Millis pout, Millis shiftIn, Millis shiftOut, Millis& total)
{
    auto& intervals = c.day.Intervals;
    if (intervals.empty()) {
        total += shiftOut - pout;
        if (shiftOut > c.bf && shiftIn < c.bt && pout <= c.bt)
            total -= c.bt - std::max(c.bf, pout);
        return;
    }
    // Searches from the last interval back for an unused one ending at or after the exit, nearest
    // by start; on a tie the later interval is kept.
    TMorkhasi* picked = nullptr;
    Millis nearest = 0;
    for (size_t k = intervals.size(); k-- > 0;) {
        TMorkhasi& v = intervals[k];
        if (v.Used || v.To < pout)
            continue;
        const Millis distance = std::llabs(v.From - pout);
        if (!picked || distance < nearest) {
            nearest = distance;
            picked = &v;
        }
    }
    if (!picked) {
        total += shiftOut - pout;
        if (pout <= c.bt)
            total -= c.bt - std::max(c.bf, pout);
        return;
    }
    TMorkhasi& v = *picked;
    if (pout > v.From) {
        c.report(kWarnExitAfterLeaveStart);
    } else if (pout < v.From) {
        c.report(kWarnExitBeforeLeaveStart);
        total += v.From - pout;
        // Only the break time between the exit and the leave's start.
        if (pout <= c.bt)
            total -= PositivePart(std::min(v.From, c.bt) - std::max(c.bf, pout));
    }
    v.Used = true;
    // Only the day's last interval, ending before the shift exit, adds the rest of the shift; any
    // other mismatch only warns.
    if (v.To != shiftOut) {
        if (&v == &intervals.back() && v.To < shiftOut) {
            c.report(kWarnLeaveEndsBeforeShift);
            total += shiftOut - v.To;
            if (pout <= c.bt)
                total -= c.bt - std::max(c.bf, pout);
        } else {
            c.report(kWarnLeaveEndsAfterShift);
        }
    }
}

// Time-of-day parts compared, within one millisecond counting as equal.
bool aboveTolerance(Millis total, Millis tolerance)
{
    // Total 10 min against a tolerance of 10 min gives 0, so it is not above.
    return (total % kDay) - (tolerance % kDay) > 1;
}

} // namespace

void StageLateness(DayContext& c)
{
    if (c.day.Holiday)
        return;
    const auto& st = c.day.ShiftTimes;
    Millis total = 0;
    for (size_t k = 0; k < st.size(); ++k) {
        if (st[k].Direction != kEntry)
            continue;
        // The last shift time is an entry with no exit after it, so it is reported and skipped.
        if (k + 1 == st.size()) {
            c.report(std::string(kMsgForEntryTime) + TimeText(st[k].Time) + kMsgNoShiftExitLateness);
            continue;
        }
        const Millis shiftIn = st[k].Time;
        const Millis shiftOut = st[k + 1].Time;
        bool open = true;
        for (const Pair& p : c.pairs) {
            // A pair's entry counts as late only while no earlier pair has ended inside this shift
            // period; a pair ending at or after the shift exit reopens it.
            if (shiftIn < p.in && p.in < shiftOut && open)
                lateEntry(c, p.in, shiftIn, shiftOut, total);
            if (p.out >= shiftIn)
                open = p.out >= shiftOut;
        }
    }
    // The period sum grows before any tolerance. The day's delay is zeroed if it is within
    // MaxLate, or while the period's lateness is at most MaxLateMonth minutes. A negative
    // MaxLateMonth turns that monthly rule off.
    c.sums.lateness += total;
    if (!aboveTolerance(total, c.shift.MaxLate))
        total = 0;
    if (c.shift.MaxLateMonth >= 0 && c.shift.MaxLateMonth * kMinute >= c.sums.lateness)
        total = 0;
    c.day.Delay = TimeSlot::of(total);
}

void StageEarlyLeaving(DayContext& c)
{
    if (c.day.Holiday)
        return;
    const auto& st = c.day.ShiftTimes;
    const auto& p = c.day.Punches;
    Millis total = 0;
    for (size_t j = st.size(); j-- > 0;) {
        if (st[j].Direction != kExit)
            continue;
        if (j == 0) {
            // An exit that is the first shift time has no entry before it.
            c.report(std::string(kMsgForExitTime) + TimeText(st[j].Time) + kMsgNoShiftEntry);
            continue;
        }
        const Millis shiftOut = st[j].Time;
        const Millis shiftIn = st[j - 1].Time;
        bool open = true;
        for (size_t i = p.size(); i-- > 1;) {
            if (p[i].Direction != kExit)
                continue;
            const Millis pout = p[i].Time;
            const Millis pin = p[i - 1].Time;
            if (shiftIn < pout && pout < shiftOut && open)
                earlyExit(c, pout, shiftIn, shiftOut, total);
            // Mirrors lateness: an exit is early only while no later pair has started inside this
            // shift period.
            if (pin <= shiftOut)
                open = pin <= shiftIn;
        }
    }
    c.sums.earlyLeaving += total;
    // Unlike lateness, with a monthly limit the day is zeroed only when both the monthly allowance
    // and the daily MaxSoon tolerance hold.
    if (c.shift.MaxSoonMonth < 0) {
        if (total < c.shift.MaxSoon)
            total = 0;
    } else if (c.shift.MaxSoonMonth * kMinute >= c.sums.earlyLeaving && total < c.shift.MaxSoon) {
        total = 0;
    }
    if (c.person.HasHurryZarib)
        total = Scale(total, c.person.HurryZarib);
    c.day.Hurry = TimeSlot::of(total);
}

} // namespace qelvan::calc
