// Coefficient bands and the day's two totals.

#include "calc/engine/stage.h"

namespace qelvan::calc {

namespace {

// Adds one band's weighted time to w. With IsPelekani, only the part of t above MinT counts,
// capped at the band width MaxT - MinT, and Const is added once that part is positive: MinT 60
// min, MaxT 120 min, t 150 min gives part 60 min. Otherwise all of t is scaled and Const added,
// but only when t lies in [MinT, MaxT).
void weigh(const Band& b, Millis t, Millis& w)
{
    if (b.IsPelekani) {
        const Millis part = std::min(PositivePart(t - b.MinT), b.MaxT - b.MinT);
        w += Scale(part, b.Zarib);
        if (part > 0)
            w += b.Const;
    } else if (b.MinT <= t && t < b.MaxT) {
        w += Scale(t, b.Zarib) + b.Const;
    }
}

} // namespace

void StageBands(DayContext& c)
{
    TIODates& d = c.day;
    // A day with no punches keeps its totals as the earlier stages left them.
    if (d.Punches.empty())
        return;
    const Millis A = d.OverTimeAll.value();
    const Millis F = d.OverTimeFirst.value();
    const Millis L = d.OverTimeLast.value();
    const Millis U = d.UnderTimeAll.value();
    const Millis D = d.Delay.value();
    const Millis H = d.Hurry.value();
    const Millis T = d.OverTimeHoliday.value();
    Millis w1 = 0, w2 = 0, w3 = 0, w4 = 0, w5 = 0, w6 = 0, w7 = 0;
    for (const Band& b : c.bands) {
        // On a holiday only type-3 bands are weighed, so every other accumulator stays 0.
        if (d.Holiday) {
            // Holiday work is weighed by its own bands, like the other kinds
            // of time on working days.
            if (b.Type == 3)
                weigh(b, T, w3);
            continue;
        }
        switch (b.Type) {
        case 1:
            weigh(b, A, w1);
            break;
        case 2:
            weigh(b, U, w2);
            break;
        case 4:
            weigh(b, F, w4);
            break;
        case 5:
            weigh(b, L, w5);
            break;
        case 7:
            weigh(b, H, w7);
            break;
        case 6:
            if (D == 0)
                break;
            if (b.IsPelekani)
                weigh(b, D, w6);
            else if (b.MinT <= d.Punches.front().Time && D < b.MaxT)
                w6 = Scale(D, b.Zarib) + b.Const;
            break;
        default:
            break;
        }
    }
    // Each total takes the larger of its weighted and raw value, so bands can only raise a total.
    // With A of 30 min and no type-1 band, w1 stays 0 and 30 min is kept.
    d.OverTimeAll = TimeSlot::of(std::max(w1, A) + std::max(w4, F) + std::max(w5, L));
    d.UnderTimeAll = TimeSlot::of(std::max(w2, U) + std::max(w6, D) + std::max(w7, H));
    d.OverTimeHoliday = TimeSlot::of(std::max(w3, T));
}

} // namespace qelvan::calc
