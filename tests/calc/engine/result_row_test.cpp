/*
 * Checks MakeResultRow, which reads one day of an already calculated person into a report row.
 * Calculate must run on the person first. Each row then exposes the day's punches as InOut slots,
 * its date and weekday texts, and its totals.
 */
#include "fixtures.h"

#include "calc/engine/result_row.h"

namespace qelvan::calc {
namespace {

using namespace fx;

TEST(ResultRow, PunchesInConsecutiveTwosAndMidnightAsZero)
{
    TShift night = DayShift();
    // night is used only for the second person below.
    night.IsLoopShift = true;
    TPersonRec p = Person(DayShift(), {Day(0, Standard(), {"08:02", "12:00", "13:05", "16:40"})});
    Calculate(p);
    const ResultRow r = MakeResultRow(p, p.Days[0]);
    EXPECT_EQ(r.InOut[0], T("08:02"));
    EXPECT_EQ(r.InOut[1], T("12:00"));
    EXPECT_EQ(r.InOut[2], T("13:05"));
    EXPECT_EQ(r.InOut[3], T("16:40"));
    // Every slot after the last punch stays 0.
    for (size_t k = 4; k < r.InOut.size(); ++k)
        EXPECT_EQ(r.InOut[k], 0);
    EXPECT_EQ(r.Date, "1403/07/01");
    EXPECT_EQ(r.DayName, "يكشنبه");

    TPersonRec n = Person(night, {Day(0, Times({{"22:00", kEntry}}), {"21:55"})});
    Calculate(n);
    const ResultRow nr = MakeResultRow(n, n.Days[0]);
    EXPECT_EQ(nr.InOut[0], T("21:55"));
    EXPECT_EQ(nr.InOut[1], 0); // the made-up 23:59
}

TEST(ResultRow, AbsenceUnpaidLeaveAndFinalBalances)
{
    TPersonRec p = Person(DayShift(), {Day(0, Standard(), {}), Day(1, Standard(), {"17:00", "18:00"})});
    TIODates unpaid = Day(2, Standard(), {});
    unpaid.Intervals.push_back(Leave("08:00", "16:00", kWholeDay, 3, "بدون حقوق"));
    p.Days.push_back(unpaid);
    p.Balance1 = HoursMinutes(10, 0);
    Calculate(p);
    const ResultRow absent = MakeResultRow(p, p.Days[0]);
    // IsGhayeb is 1 for day 0, which has no punches, while UnderTimeAll and Delay stay 0.
    EXPECT_EQ(absent.IsGhayeb, 1);
    EXPECT_EQ(absent.UnderTimeAll, 0); // an absent day of a day shift
    EXPECT_EQ(absent.Delay, 0);
    const ResultRow present = MakeResultRow(p, p.Days[1]);
    EXPECT_EQ(present.IsGhayeb, 0); // presence above zero is never absence
    EXPECT_EQ(present.UnderTimeAll, HoursMinutes(7, 30));
    const ResultRow leave = MakeResultRow(p, p.Days[2]);
    // The whole-day leave of kind 3 fills MorBiHoghogh with 7:30 and sets IsKarkard to 0.
    EXPECT_EQ(leave.MorBiHoghogh, HoursMinutes(7, 30));
    EXPECT_EQ(leave.IsKarkard, 0);
    // The final MorEstehgagiMandeFinal equals the person's Balance1 of 10:00.
    EXPECT_EQ(leave.MorEstehgagiMandeFinal, HoursMinutes(10, 0));
    EXPECT_EQ(leave.MorEstelajiMandeFinal, 0); // unlimited
}

} // namespace
} // namespace qelvan::calc
