// Under-time and absence of one day.

#include "calc/engine/stage.h"
#include "calc/engine/texts.h"

namespace qelvan::calc {

namespace {

// A time away [g1, g2] inside a shift period, excused by overlapping intervals.
void gapRule(DayContext& c, Millis g1, Millis g2, Millis& total)
{
    bool covered = false;
    // Each interval that touches the gap is marked used and excuses the part of the gap it covers,
    // while any uncovered head or tail is added. Example: gap 10:00–12:00 with interval
    // 10:30–11:30 adds 30 + 30 minutes and reports both warnings.
    for (TMorkhasi& v : c.day.Intervals) {
        const bool overlaps
            = (v.From <= g1 && g1 <= v.To) || (v.From <= g2 && g2 <= v.To) || (g1 <= v.From && v.To <= g2);
        if (!overlaps)
            continue;
        v.Used = true;
        covered = true;
        if (v.From < g1) {
            c.report(kWarnGapExitAfterPermitStart);
        } else if (v.From > g1) {
            c.report(kWarnGapExitBeforePermitStart);
            total += v.From - g1;
        }
        if (v.To > g2) {
            c.report(kWarnGapEntryBeforePermitEnd);
        } else if (v.To < g2) {
            c.report(kWarnGapEntryAfterLeaveEnd);
            total += g2 - v.To;
        }
    }
    // The day is marked worked for every gap inside a shift period, whether an interval covers it
    // or not.
    c.day.IsKarkard = 1;
    if (!covered)
        total += g2 - g1;
}

Millis periodLength(const DayContext& c, Millis shiftIn, Millis shiftOut)
{
    Millis x = shiftOut - shiftIn;
    // The break window is removed only when it lies wholly inside the period; for example,
    // 08:00–16:00 with a break of 12:00–13:00 gives 7 hours.
    if (shiftIn < c.bf && shiftOut > c.bt)
        x -= c.bt - c.bf;
    return x;
}

void absentPeriod(DayContext& c, Millis shiftIn, Millis shiftOut, int mode, Millis& total)
{
    bool covered = false;
    // Any interval of the day covers the period, hourly or daily. Intervals are marked used up to
    // and including the first daily one, and each hourly interval adds the parts of the period
    // that lie outside it.
    for (TMorkhasi& v : c.day.Intervals) {
        v.Used = true;
        covered = true;
        if (!v.hourly())
            break;
        total += PositivePart(v.From - shiftIn) + PositivePart(shiftOut - v.To);
    }
    if (covered) {
        c.day.IsKarkard = 1;
        return;
    }
    // mode 0 counts the period as under-time and marks the day absent, mode 1 books the period as
    // leave, and any other mode counts nothing.
    if (mode == 0) {
        total += periodLength(c, shiftIn, shiftOut);
        c.day.IsGhayeb = 1;
    } else if (mode == 1) {
        // The absence becomes leave.
        c.day.Morakhasi = TimeSlot::of(c.day.Morakhasi.value() + periodLength(c, shiftIn, shiftOut));
        c.day.Flag = kFlagFromShift;
    }
}

} // namespace

void StageUnderTime(DayContext& c)
{
    if (c.day.Holiday)
        return;
    // The day is first cleared of absence, and absentPeriod may set it again for a period.
    c.day.IsGhayeb = 0;
    Millis total = 0;
    const auto& st = c.day.ShiftTimes;
    const size_t punches = c.day.Punches.size();
    for (size_t k = 0; k < st.size(); ++k) {
        if (st[k].Direction != kEntry)
            continue;
        if (k + 1 == st.size()) {
            c.report(std::string(kMsgForEntryTime) + TimeText(st[k].Time) + kMsgNoShiftExitUnderTime);
            continue;
        }
        const Millis shiftIn = st[k].Time;
        const Millis shiftOut = st[k + 1].Time;
        bool hasLastOut = false;
        Millis lastOut = 0;
        bool touched = false;
        // Pairs are walked in order: an exit inside the period opens a gap that the next entry
        // inside the period closes. touched records whether any pair meets the period at all.
        for (const Pair& p : c.pairs) {
            if (hasLastOut && shiftIn <= p.in && p.in <= shiftOut) {
                touched = true;
                // With PeriodMode 1, gaps between pairs inside a period are not counted.
                if (c.shift.PeriodMode != 1)
                    gapRule(c, lastOut, p.in, total);
                hasLastOut = false;
            }
            if (shiftIn <= p.out && p.out <= shiftOut) {
                hasLastOut = true;
                lastOut = p.out;
                touched = true;
            }
            if ((p.in <= shiftIn && shiftIn < p.out) || (p.in < shiftOut && shiftOut <= p.out)
                || (shiftIn <= p.in && p.out <= shiftOut))
                touched = true;
        }
        // With no punches, the shift's IfGheybat decides what happens. A single punch never adds
        // absence here, and two or more punches that all miss the period count it as absent.
        if (punches == 0)
            absentPeriod(c, shiftIn, shiftOut, c.shift.IfGheybat, total);
        else if (punches > 1 && !touched)
            absentPeriod(c, shiftIn, shiftOut, 0, total);
    }
    // For example, 30 minutes with a factor of 1.5 becomes 45 minutes.
    if (c.person.HasUnderTimeZarib)
        total = Scale(total, c.person.UnderTimeZarib);
    // The slot keeps whole minutes of the time of day, so a total of a full day or more wraps
    // around and a negative total becomes 0.
    c.day.UnderTimeAll = TimeSlot::of(total);
}

} // namespace qelvan::calc
