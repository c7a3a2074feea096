// Presence, work time, overtime and holiday work of one day.

#include "calc/engine/stage.h"
#include "calendar/jalali_day_number.h"

#include <cstdlib>

namespace qelvan::calc {

// Pairs each entry punch with the punch right after it, whatever that punch's direction. An entry
// that is the last punch gives no pair, and two entries in a row pair with each other.
std::vector<Pair> PresencePairs(const TIODates& day)
{
    std::vector<Pair> pairs;
    const auto& p = day.Punches;
    for (size_t k = 0; k + 1 < p.size(); ++k)
        if (p[k].Direction == kEntry)
            pairs.push_back({p[k].Time, p[k + 1].Time});
    return pairs;
}

DayContext::DayContext(TPersonRec& p, TIODates& d, const std::vector<Band>& b, PeriodSums& s, MessageList& m)
    : person(p)
    , day(d)
    , shift(p.Shift)
    , bands(b)
    , sums(s)
    , messages(m)
    , pairs(PresencePairs(d))
{
    // Day kind 2 takes the Thursday break window; every other kind takes the regular one.
    const bool thursday = d.DayKindId == 2;
    bf = thursday ? shift.ThuBreakFrom : shift.BreakFrom;
    bt = thursday ? shift.ThuBreakTo : shift.BreakTo;
}

namespace {

// Below min gives 0 and above max gives max. With min 15 min and max 120 min, 10 min becomes 0 and
// 200 min becomes 120 min.
Millis clampOvertime(Millis total, Millis min, Millis max)
{
    if (total < min)
        return 0;
    if (total > max)
        return max;
    return total;
}

} // namespace

void StagePresence(DayContext& c)
{
    const auto& p = c.day.Punches;
    // Zero or one punch gives no presence.
    if (p.size() <= 1) {
        c.day.Hozor = TimeSlot::of(0);
        return;
    }
    Millis first = p.front().Time;
    Millis last = p.back().Time;
    const auto& v = c.day.Intervals;
    // An hourly interval before the first punch or after the last widens the span. A first punch
    // at 8:00 with a first hourly interval from 7:00 counts from 7:00.
    if (!v.empty()) {
        if (v.front().hourly() && v.front().From < first)
            first = v.front().From;
        if (v.back().hourly() && v.back().To > last)
            last = v.back().To;
    }
    c.day.Hozor = TimeSlot::of(last - first);
}

void StageWork(DayContext& c)
{
    TIODates& d = c.day;
    const TShift& s = c.shift;
    d.IsKarkard = 0;
    Millis total = 0;
    if (!s.IsHourShift) {
        Millis prev = 0;
        // prev carries the previous pair's exit across pairs and shift periods. With PeriodMode 1
        // the gap between that exit and the next overlapping entry counts as work. Example: shift
        // 8:00-16:00, pairs 8:00-10:00 and 10:30-16:00; the second pair adds 5:30 of overlap plus
        // the 0:30 gap, giving 8:00 in all.
        forEachShiftPeriod(d, [&](Millis shiftIn, Millis shiftOut) {
            for (const Pair& p : c.pairs) {
                if (Overlaps(p.in, p.out, shiftIn, shiftOut)) {
                    if (prev == 0 || s.PeriodMode != 1)
                        prev = p.in;
                    total += std::llabs(std::min(shiftOut, p.out) - std::max(shiftIn, p.in)) + (p.in - prev);
                    // The break comes off only when the shift period spans the whole break window.
                    if (shiftIn < c.bf && shiftOut > c.bt && Overlaps(p.in, p.out, c.bf, c.bt))
                        total -= OverlapLength(p.in, p.out, c.bf, c.bt);
                }
                prev = p.out;
            }
        });
    } else {
        // Hourly shifts count each pair's full length, whatever the shift times.
        for (const Pair& p : c.pairs) {
            total += p.out - p.in;
            const Millis inBreak = OverlapLength(p.in, p.out, c.bf, c.bt);
            if (inBreak > 0)
                total -= inBreak;
        }
        // The break part of each pair is taken off once, above; the cap and
        // the shortfall below work on that net time.
        if (!d.Holiday && s.HasWorkDay) {
            // Time beyond WorkDay becomes OverTimeAll and work is capped at WorkDay. A shortfall,
            // less Morakhasi and Mamoryat, becomes UnderTimeAll.
            if (total > s.WorkDay) {
                d.OverTimeAll = TimeSlot::of(total - s.WorkDay);
                total = s.WorkDay;
            } else if (total < s.WorkDay) {
                d.UnderTimeAll
                    = TimeSlot::of((s.WorkDay - total) - (d.Morakhasi.value() + d.Mamoryat.value()));
            }
        }
    }
    // A holiday on a non-hourly shift counts as a work day even with no time; otherwise any
    // non-zero time does.
    if ((!s.IsHourShift && d.Holiday) || total != 0)
        d.IsKarkard = 1;
    // Holiday time goes to OverTimeHoliday, and Working is left as it was.
    if (d.Holiday)
        d.OverTimeHoliday = TimeSlot::of(total);
    else
        d.Working = TimeSlot::of(total);
}

void StageFirstOvertime(DayContext& c)
{
    if (c.day.Holiday)
        return;
    Millis total = 0;
    Millis prevOut = 0;
    // Counts time before each shift entry. A pair lying wholly between the previous shift exit and
    // this entry counts in full, and a pair crossing the entry counts from max(previous exit, pair
    // entry) to the shift entry. A pair of 6:30-12:00 against a shift entry at 8:00 gives 1:30.
    forEachShiftPeriod(c.day, [&](Millis shiftIn, Millis shiftOut) {
        for (const Pair& p : c.pairs) {
            Millis start = 0;
            Millis end = 0;
            bool segment = true;
            if (p.in > prevOut && p.out < shiftIn) {
                start = p.in;
                end = p.out;
            } else if (p.in < shiftIn && shiftIn <= p.out) {
                start = std::max(prevOut, p.in);
                end = shiftIn;
            } else {
                segment = false;
            }
            if (!segment)
                continue;
            total += PositivePart(end - start);
            if (shiftIn <= c.bf && end >= c.bt)
                total -= std::min(c.bt, end) - std::max(c.bf, start);
        }
        prevOut = shiftOut;
    });
    c.day.OverTimeFirst = TimeSlot::of(clampOvertime(total, c.shift.MinOvertime1, c.shift.MaxOvertime1));
}

void StageLastOvertime(DayContext& c)
{
    if (c.day.Holiday)
        return;
    const auto& st = c.day.ShiftTimes;
    const auto& p = c.day.Punches;
    Millis total = 0;
    // A value later than any time of day, so the last shift's overtime is not cut short.
    Millis nextIn = static_cast<Millis>(2147483647.0 * kDay); // no later shift
    bool seenLater = false;
    // Stopping at index 1 keeps st[j - 1], and p[i - 1] below, in range.
    for (size_t j = st.size(); j-- > 1;) {
        if (st[j].Direction != kExit)
            continue;
        const Millis shiftOut = st[j].Time;
        const Millis shiftIn = st[j - 1].Time;
        for (size_t i = p.size(); i-- > 1;) {
            if (p[i].Direction != kExit)
                continue;
            const Millis pout = p[i].Time;
            const Millis pin = p[i - 1].Time;
            Millis start = 0;
            Millis end = 0;
            bool segment = false;
            // Until a pair ends after a shift entry, a pair lying wholly between this exit and the
            // next shift's entry counts in full. A pair crossing the exit counts from the exit to
            // its own end or the next entry, whichever is earlier. Example: shift 8:00-16:00 and
            // pair 8:00-18:30 give 2:30.
            if (seenLater) {
                if (pout < nextIn && shiftOut < pout && pin <= shiftOut) {
                    start = shiftOut;
                    end = std::min(nextIn, pout);
                    segment = true;
                }
            } else if (nextIn <= pout || pin <= shiftOut) {
                if (pin < shiftOut && shiftOut < pout) {
                    start = shiftOut;
                    end = std::min(nextIn, pout);
                    segment = true;
                }
            } else {
                start = pin;
                end = pout;
                segment = true;
            }
            if (segment) {
                total += PositivePart(end - start);
                if (shiftOut <= c.bf && end >= c.bt)
                    total -= std::min(c.bt, end) - std::max(c.bf, start);
            }
            // seenLater is never reset, so it also holds for the earlier shift periods still to
            // come.
            if (shiftIn < pout)
                seenLater = true;
        }
        nextIn = shiftIn;
    }
    c.day.OverTimeLast = TimeSlot::of(clampOvertime(total, c.shift.MinOvertime2, c.shift.MaxOvertime2));
}

void StageOvertimeWithoutShift(DayContext& c)
{
    // Only working days with no shift times are handled here, where all paired time is overtime.
    if (c.day.Holiday || !c.day.ShiftTimes.empty())
        return;
    Millis total = 0;
    for (const Pair& p : c.pairs) {
        total += p.out - p.in;
        // The whole break comes off only when a pair covers it completely.
        if (p.in <= c.bf && p.out >= c.bt)
            total -= c.bt - c.bf;
    }
    c.day.OverTimeAll = TimeSlot::of(total);
}

void StageHolidayWork(DayContext& c)
{
    if (!c.day.Holiday || !c.day.ShiftTimes.empty())
        return;
    // The break window of the calendar day of the same month and day.
    const JalaliDate date = DecodeJalaliDay(c.day.Day);
    // Month 7 day 15 gives key 715, the same key as BreakWindows entries. Without a matching
    // window nothing is deducted.
    const int monthDay = date.month * 100 + date.day;
    const TPersonRec::MonthDayBreak* window = nullptr;
    for (const auto& w : c.person.BreakWindows)
        if (w.MonthDay == monthDay) {
            window = &w;
            break;
        }
    Millis total = 0;
    for (const Pair& p : c.pairs) {
        const int minutes
            = window ? BreakOverlapMinutes(TimeText(p.in), TimeText(p.out), window->From, window->To) : 0;
        total += (p.out - p.in) - HoursMinutes(minutes / 60, minutes % 60);
    }
    total = clampOvertime(total, c.shift.MinOvertime3, c.shift.MaxOvertime3);
    // Replaces the total StageWork stored for the holiday, and only sets IsKarkard, never clears
    // it.
    c.day.OverTimeHoliday = TimeSlot::of(total);
    if (total > 0)
        c.day.IsKarkard = 1;
}

} // namespace qelvan::calc
