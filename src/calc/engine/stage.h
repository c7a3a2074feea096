#pragma once

#include "calc/engine/model.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace qelvan::calc {

// A stage of one day that cannot go on (a shift time it needs is missing).
// The stage's guard reports its own message followed by this text.
class StageFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A presence pair: an entry punch and the punch right after it.
struct Pair {
    Millis in = 0;
    Millis out = 0;
};

std::vector<Pair> PresencePairs(const TIODates& day);

// Whether [a, b] overlaps [c, d], and by how much (may be 0 or negative when
// they only touch or do not overlap).
constexpr bool Overlaps(Millis a, Millis b, Millis c, Millis d)
{
    return (c <= a && a <= d) || (c <= b && b <= d) || (a <= c && b >= d);
}
constexpr Millis OverlapLength(Millis a, Millis b, Millis c, Millis d)
{
    return (b < d ? b : d) - (a > c ? a : c);
}
constexpr Millis PositivePart(Millis v)
{
    return v > 0 ? v : 0;
}

// Calls f(shiftIn, shiftOut) for each shift period of the day: an entry
// shift time and the shift time right after it.
template <typename F> void forEachShiftPeriod(const TIODates& day, F&& f)
{
    const auto& st = day.ShiftTimes;
    for (size_t k = 0; k + 1 < st.size(); ++k)
        if (st[k].Direction == kEntry)
            f(st[k].Time, st[k + 1].Time);
}

// Per-person sums of one run.
struct PeriodSums {
    Millis lateness = 0;
    Millis earlyLeaving = 0;
};

// Everything a stage of one day reads and writes.
struct DayContext {
    TPersonRec& person;
    TIODates& day;
    const TShift& shift;
    const std::vector<Band>& bands; // the bands of the person's shift, in table order
    PeriodSums& sums;
    MessageList& messages;
    std::vector<Pair> pairs;
    Millis bf = 0; // break window of the day
    Millis bt = 0;

    DayContext(TPersonRec& p, TIODates& d, const std::vector<Band>& b, PeriodSums& s, MessageList& m);
    void report(std::string text) { messages.Report(person, day.Day, std::move(text)); }
};

// The stages of one day, in the order the day's computation runs them.
void StagePresence(DayContext& c);
void StageWork(DayContext& c);
void StageFirstOvertime(DayContext& c);
void StageLastOvertime(DayContext& c);
void StageOvertimeWithoutShift(DayContext& c);
void StageHolidayWork(DayContext& c);
void StageLateness(DayContext& c);
void StageEarlyLeaving(DayContext& c);
void StageUnderTime(DayContext& c);
void StageLeaveTotal(DayContext& c);
void StageLeaveKind(DayContext& c, int kind);
void StageMission(DayContext& c);
void StageBands(DayContext& c);

} // namespace qelvan::calc
