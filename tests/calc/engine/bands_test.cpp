/*
 * Checks how weighting bands passed to Calculate change a day's overtime, lost time and holiday
 * overtime. Each test builds one day on the fixtures' 08:00–16:00 day shift, runs pairing and
 * ComputeDays with the bands, and reads the resulting duration as text. A weighted figure only
 * shows when it is larger than the plain one.
 */
#include "fixtures.h"

namespace qelvan::calc {
namespace {

using namespace fx;

// The leading 1 matches DayShift's ShiftNo, so BandsOfShift inside Calculate keeps the band. lo,
// hi and c are given as HH:MM text and read through T.
Band MakeBand(int type, const char* lo, const char* hi, double z, const char* c, bool stepwise)
{
    return Band{1, type, T(lo), T(hi), z, T(c), stepwise};
}

// A day with F 00:30 (07:30 entry) and L 01:00 (17:00 exit).
std::string OvertimeWith(std::vector<Band> bands)
{
    TPersonRec p = Person(DayShift(), {Day(0, Standard(), {"07:30", "17:00"})});
    Calculate(p, bands);
    return p.Days[0].OverTimeAll.text();
}

TEST(ApplyBands, WeighedSumsReplaceThePlainTimeOnlyWhenLarger)
{
    struct Case {
        const char* name;
        std::vector<Band> bands;
        const char* overtime;
    };
    // For the stepwise-from-zero case, L 01:00 lies above lo 00:00, so it weighs 01:00 × 2 + 00:10
    // = 02:10; adding F 00:30 gives 02:40. With factor 0.5 the same sum is 00:30 + 00:10 + 00:30 =
    // 01:10, which is below the plain 01:30, so 01:30 stays. The last case names shift 2 and is
    // dropped before ComputeDays.
    const Case cases[] = {
        {"no band", {}, "01:30"},
        {"whole type 5", {MakeBand(5, "00:00", "02:00", 1.5, "00:00", false)}, "02:00"}, // 00:30 + 01:30
        {"whole, outside", {MakeBand(5, "01:30", "02:00", 1.5, "00:00", false)},
            "01:30"}, // L not in [lo, hi)
        {"stepwise type 5", {MakeBand(5, "01:00", "03:00", 2.0, "00:10", true)}, "01:30"}, // part 0 below lo
        {"stepwise from zero", {MakeBand(5, "00:00", "03:00", 2.0, "00:10", true)}, "02:40"}, // 00:30 + 02:10
        {"stepwise factor below one", {MakeBand(5, "00:00", "03:00", 0.5, "00:10", true)}, "01:30"},
        {"other shift", {Band{2, 5, 0, T("03:00"), 3.0, 0, false}}, "01:30"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OvertimeWith(c.bands), c.overtime) << c.name;
}

TEST(ApplyBands, StepwisePartOfTheBand)
{
    // L 02:00 against a band from 01:00 to 03:00: one hour weighs double plus 00:10.
    TPersonRec p = Person(DayShift(), {Day(0, Standard(), {"08:00", "18:00"})});
    // Only the hour of L above lo is weighed: 01:00 × 2 + 00:10 = 02:10 beats the plain 02:00.
    // With factor 0.5 the weighed sum is 00:40, so 02:00 stays.
    Calculate(p, {MakeBand(5, "01:00", "03:00", 2.0, "00:10", true)});
    EXPECT_EQ(p.Days[0].OverTimeAll.text(), "02:10");
    TPersonRec q = Person(DayShift(), {Day(0, Standard(), {"08:00", "18:00"})});
    Calculate(q, {MakeBand(5, "01:00", "03:00", 0.5, "00:10", true)});
    EXPECT_EQ(q.Days[0].OverTimeAll.text(), "02:00");
}

TEST(ApplyBands, LostTimeBands)
{
    // Delay 00:30, Hurry 00:20.
    auto run = [](std::vector<Band> bands) {
        TPersonRec p = Person(DayShift(), {Day(0, Standard(), {"08:30", "15:40"})});
        Calculate(p, bands);
        return p.Days[0].UnderTimeAll.text();
    };
    EXPECT_EQ(run({}), "00:50");
    // Type 6 weighs the delay: 00:30 × 2 + 00:05 = 01:05, and the unweighted 00:20 hurry brings it
    // to 01:25.
    EXPECT_EQ(run({MakeBand(6, "08:00", "01:00", 2.0, "00:05", false)}), "01:25"); // entry at 08:30 >= lo
    EXPECT_EQ(run({MakeBand(6, "09:00", "01:00", 2.0, "00:05", false)}), "00:50"); // entry before lo
    // Type 7 weighs the hurry instead: 00:20 × 3 = 01:00, and the 00:30 delay brings it to 01:30.
    EXPECT_EQ(run({MakeBand(7, "00:00", "01:00", 3.0, "00:00", false)}), "01:30");
}

TEST(ApplyBands, DayWithoutPunchesKeepsItsUnderTime)
{
    TPersonRec p = Person(DayShift(), {Day(0, Standard(), {})});
    // A type 2 band at factor 2 leaves the 07:30 of a day without punches as it is.
    Calculate(p, {MakeBand(2, "00:00", "10:00", 2.0, "00:00", false)});
    EXPECT_EQ(p.Days[0].UnderTimeAll.text(), "07:30");
}

TEST(ApplyBands, HolidayWorkIsWeighedByItsOwnBands)
{
    TIODates d = Day(0, {}, {"09:00", "13:00"});
    d.Holiday = true;
    TPersonRec p = Person(DayShift(), {d});
    Calculate(p,
        {MakeBand(3, "00:00", "08:00", 1.4, "00:00", false),
            MakeBand(5, "00:00", "08:00", 2.0, "00:00", false)});
    // The type 3 band weighs the 04:00 of holiday work: 240 × 1.4 = 336 minutes.
    EXPECT_EQ(p.Days[0].OverTimeHoliday.text(), "05:36");
    EXPECT_EQ(p.Days[0].OverTimeAll.text(), "00:00"); // working-day bands do not act on a holiday
}

} // namespace
} // namespace qelvan::calc
