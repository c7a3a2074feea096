// The day's leave and mission figures and the running leave balances.

#include "calc/engine/stage.h"

namespace qelvan::calc {

namespace {

TimeSlot& kindSlot(TIODates& d, int kind)
{
    return kind == 1 ? d.MorEstehgagi : kind == 2 ? d.MorEstelaji : d.MorBiHoghogh;
}

Millis& kindBalanceField(TIODates& d, int kind)
{
    return kind == 1 ? d.MorEstehgagiMande : kind == 2 ? d.MorEstelajiMande : d.MorBiHoghoghMande;
}

// Adds a leave interval to a day's total: its length less its part in the
// break when the break counts, or, for a whole-day leave of a kind that
// counts a half day as whole, the kind's day length in place of the total.
void addLeave(Millis& total, const TMorkhasi& v, bool breakCounts, const DayContext& c)
{
    total += v.To - v.From;
    if (breakCounts && Overlaps(v.From, v.To, c.bf, c.bt))
        total -= OverlapLength(v.From, v.To, c.bf, c.bt);
    if (!v.hourly() && v.IsNesfeToTamam)
        total = ReadTimeLenient(v.RozaneToSaati);
}

} // namespace

// A day without shift times has no break rule to apply, so its leave is the
// plain length of its intervals (it does not fail the stage).
void StageLeaveTotal(DayContext& c)
{
    TIODates& d = c.day;
    if (d.Holiday)
        return;
    const bool hasShift = !d.ShiftTimes.empty();
    Millis total = 0;
    for (const TMorkhasi& v : d.Intervals) {
        if (!v.IsLeave)
            continue;
        if (v.hourly())
            d.IsHourMorkhasi = 2;
        d.MorkhasiName = v.Name;
        addLeave(total, v, hasShift && c.bf < d.ShiftTimes.back().Time, c);
    }
    d.Morakhasi = TimeSlot::of(total);
}

void StageLeaveKind(DayContext& c, int kind)
{
    TIODates& d = c.day;
    if (d.Holiday)
        return;
    const bool hasShift = !d.ShiftTimes.empty();
    Millis total = 0;
    for (const TMorkhasi& v : d.Intervals) {
        if (!v.IsLeave || v.KindCode != kind)
            continue;
        addLeave(
            total, v, hasShift && d.ShiftTimes.front().Time < c.bf && d.ShiftTimes.back().Time > c.bt, c);
    }
    kindSlot(d, kind) = TimeSlot::of(total);
    Millis& balanceField = kindBalanceField(d, kind);
    balanceField = 0;
    Millis& balance = c.person.balance(kind);
    if (balance != kUnlimited && total != 0) {
        balance -= total;
        balanceField = balance;
    }
}

void StageMission(DayContext& c)
{
    TIODates& d = c.day;
    Millis total = 0;
    for (const TMorkhasi& v : d.Intervals) {
        if (!v.IsMission)
            continue;
        total += v.To - v.From;
        if (v.hourly())
            d.IsHourMamoriat = 2;
        d.MamoriatName = v.Name;
        if (Overlaps(v.From, v.To, c.bf, c.bt))
            total -= OverlapLength(v.From, v.To, c.bf, c.bt);
    }
    d.Mamoryat = TimeSlot::of(total);
}

} // namespace qelvan::calc
