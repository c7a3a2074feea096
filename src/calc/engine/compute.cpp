/*
 * Runs each of a person's days through a fixed sequence of calculation stages, each wrapped so
 * that an exception is reported through the day context and the next stage still runs. ComputeDays
 * walks person.Days in stored order, skips days outside the hire and leave dates, and builds one
 * DayContext per day, passing the same PeriodSums to every day. Hourly shifts run only leave,
 * mission, presence and work. Other shifts run presence and work, then leave and mission, the
 * overtime, lateness, early-leaving and under-time stages, and the coefficient bands last, which
 * rewrite the totals the earlier stages set.
 */
#include "calc/engine/compute.h"

#include "calc/engine/stage.h"
#include "calc/engine/texts.h"

namespace qelvan::calc {

// Keeps the table's order; an unknown shift number gives an empty list.
std::vector<Band> BandsOfShift(const std::vector<Band>& table, int shiftNo)
{
    std::vector<Band> bands;
    for (const Band& b : table)
        if (b.ShiftNo == shiftNo)
            bands.push_back(b);
    return bands;
}

namespace {

// The report is the stage's message text followed by e.what(); exceptions not derived from
// std::exception are not caught here.
template <typename Stage> void guarded(DayContext& c, const char* message, Stage&& stage)
{
    try {
        stage(c);
    } catch (const std::exception& e) {
        c.report(std::string(message) + e.what());
    }
}

void leaveAndMission(DayContext& c)
{
    guarded(c, kStageLeaveTotal, StageLeaveTotal);
    guarded(c, kStageLeave1, [](DayContext& x) { StageLeaveKind(x, 1); });
    guarded(c, kStageLeave2, [](DayContext& x) { StageLeaveKind(x, 2); });
    guarded(c, kStageLeave3, [](DayContext& x) { StageLeaveKind(x, 3); });
    guarded(c, kStageMission, StageMission);
}

bool outsideEmployment(const TPersonRec& p, const TIODates& d)
{
    // A zero HireDay or LeaveDay sets no bound, and the hire and leave days themselves are inside
    // employment.
    return (p.HireDay > 0 && d.Day < p.HireDay) || (p.LeaveDay > 0 && p.LeaveDay < d.Day);
}

} // namespace

void ComputeDays(TPersonRec& person, const std::vector<Band>& shiftBands, MessageList& messages,
    const std::atomic<bool>* stop)
{
    PeriodSums sums;
    for (TIODates& day : person.Days) {
        // Checked only between days, so a stop leaves earlier days computed and later days
        // untouched.
        if (stop && stop->load(std::memory_order_relaxed))
            return;
        if (outsideEmployment(person, day))
            continue;
        DayContext c(person, day, shiftBands, sums, messages);
        if (person.Shift.IsHourShift) {
            // Here leave and mission run before presence and work, while other shifts run them
            // after work.
            leaveAndMission(c);
            guarded(c, kStagePresence, StagePresence);
            guarded(c, kStageWorkHourly, StageWork);
            continue;
        }
        guarded(c, kStagePresence, StagePresence);
        guarded(c, kStageWork, StageWork);
        leaveAndMission(c);
        guarded(c, kStageFirstOvertime, StageFirstOvertime);
        guarded(c, kStageLastOvertime, StageLastOvertime);
        guarded(c, kStageOvertime, StageOvertimeWithoutShift);
        guarded(c, kStageHolidayWork, StageHolidayWork);
        guarded(c, kStageLateness, StageLateness);
        guarded(c, kStageEarlyLeaving, StageEarlyLeaving);
        guarded(c, kStageUnderTime, StageUnderTime);
        guarded(c, kStageBands, StageBands);
    }
}

} // namespace qelvan::calc
