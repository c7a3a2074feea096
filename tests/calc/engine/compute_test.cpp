/*
 * Exercises ComputeDays day by day through the fixtures' Calculate, which pairs punches first.
 * Most tests put one day on the 08:00–16:00 shift with its 12:00–12:30 break, change one shift or
 * person setting, and compare the durations written back into TIODates as HH:MM text. Several
 * tests also check day flags and the message list. Figures and ExpectFigures gather ten figures,
 * so each table row states a whole day at once and a mismatch names the field that differs.
 */
#include "fixtures.h"

#include "calc/engine/texts.h"

namespace qelvan::calc {
namespace {

using namespace fx;

struct Figures {
    std::string hozor, working, first, last, all, delay, hurry, under, leave, holiday;
};

Figures FiguresOf(const TIODates& d)
{
    // The fields here must follow the declaration order of Figures, because the aggregate is
    // filled by position; swapping two would compare the wrong figures without any error.
    return {d.Hozor.text(), d.Working.text(), d.OverTimeFirst.text(), d.OverTimeLast.text(),
        d.OverTimeAll.text(), d.Delay.text(), d.Hurry.text(), d.UnderTimeAll.text(), d.Morakhasi.text(),
        d.OverTimeHoliday.text()};
}

void ExpectFigures(const TIODates& d, const Figures& e)
{
    const Figures a = FiguresOf(d);
    EXPECT_EQ(a.hozor, e.hozor) << "Hozor";
    EXPECT_EQ(a.working, e.working) << "Working";
    EXPECT_EQ(a.first, e.first) << "OverTimeFirst";
    EXPECT_EQ(a.last, e.last) << "OverTimeLast";
    EXPECT_EQ(a.all, e.all) << "OverTimeAll";
    EXPECT_EQ(a.delay, e.delay) << "Delay";
    EXPECT_EQ(a.hurry, e.hurry) << "Hurry";
    EXPECT_EQ(a.under, e.under) << "UnderTimeAll";
    EXPECT_EQ(a.leave, e.leave) << "Morakhasi";
    EXPECT_EQ(a.holiday, e.holiday) << "OverTimeHoliday";
}

TEST(ComputeDays, WorkingDayAgainstAShiftWithABreak)
{
    struct Case {
        const char* name;
        std::initializer_list<const char*> punches;
        Figures figures;
        int16_t isKarkard;
    };
    // Working is presence less the 00:30 break when the break lies inside it. For 08:20–15:30 that
    // is 07:10 present and 06:40 working, and the 00:20 delay plus 00:30 hurry make 00:50 under
    // time. In the noon case the 11:00–14:00 gap counts in full, 03:00, as under time, while Hozor
    // still spans from the first punch to the last.
    const Case cases[] = {
        {"early and late", {"07:30", "17:00"},
            {"09:30", "07:30", "00:30", "01:00", "01:30", "00:00", "00:00", "00:00", "00:00", "00:00"}, 1},
        {"exact", {"08:00", "16:00"},
            {"08:00", "07:30", "00:00", "00:00", "00:00", "00:00", "00:00", "00:00", "00:00", "00:00"}, 1},
        {"late and early", {"08:20", "15:30"},
            {"07:10", "06:40", "00:00", "00:00", "00:00", "00:20", "00:30", "00:50", "00:00", "00:00"}, 1},
        {"away at noon", {"08:00", "11:00", "14:00", "16:00"},
            {"08:00", "05:00", "00:00", "00:00", "00:00", "00:00", "00:00", "03:00", "00:00", "00:00"}, 1},
        // Work only outside the shift: the shift period counts as absence.
        {"outside the shift", {"17:00", "18:00"},
            {"01:00", "00:00", "00:00", "01:00", "01:00", "00:00", "00:00", "07:30", "00:00", "00:00"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPersonRec p = Person(DayShift(), {Day(0, Standard(), c.punches)});
        const MessageList m = Calculate(p);
        ExpectFigures(p.Days[0], c.figures);
        // IsKarkard is 0 only in the row whose work lies wholly outside the shift.
        EXPECT_EQ(p.Days[0].IsKarkard, c.isKarkard);
        // gtest builds the streamed message only when the check fails, so front() is never called
        // on an empty list.
        EXPECT_TRUE(m.empty()) << Texts(m).front();
    }
}

TEST(ComputeDays, MinimumAndMaximumOvertime)
{
    TShift s = DayShift();
    s.MinOvertime1 = T("00:45"); // 00:30 before the shift is too little
    s.MaxOvertime2 = T("00:40"); // 01:00 after it is capped
    TPersonRec p = Person(s, {Day(0, Standard(), {"07:30", "17:00"})});
    Calculate(p);
    EXPECT_EQ(p.Days[0].OverTimeFirst.text(), "00:00");
    EXPECT_EQ(p.Days[0].OverTimeLast.text(), "00:40");
    // OverTimeAll sums the two parts after the minimum and the cap are applied: 00:00 + 00:40.
    EXPECT_EQ(p.Days[0].OverTimeAll.text(), "00:40");
}

TEST(ComputeDays, DailyLatenessToleranceWithinAMillisecond)
{
    // A 00:15 tolerance does not shorten a 00:20 delay, which counts in full. A tolerance equal to
    // the delay forgives all of it.
    for (const auto& [maxLate, delay] : {std::pair{"00:15", "00:20"}, std::pair{"00:20", "00:00"}}) {
        TShift s = DayShift();
        s.MaxLate = T(maxLate);
        TPersonRec p = Person(s, {Day(0, Standard(), {"08:20", "16:00"})});
        Calculate(p);
        EXPECT_EQ(p.Days[0].Delay.text(), delay) << maxLate;
    }
}

TEST(ComputeDays, MonthlyLatenessToleranceForgivesUntilTheSumPassesIt)
{
    TShift s = DayShift();
    // Each day adds 00:10 to a running monthly sum. The first three days reach 10, 20 and 30, stay
    // within the limit and are forgiven. The fourth day brings the sum to 40 and keeps its 00:10.
    s.MaxLateMonth = 30;
    std::vector<TIODates> days;
    for (int i = 0; i < 4; ++i)
        days.push_back(Day(i, Standard(), {"08:10", "16:00"}));
    TPersonRec p = Person(s, days);
    Calculate(p);
    std::vector<std::string> delays;
    for (const TIODates& d : p.Days)
        delays.push_back(d.Delay.text());
    EXPECT_EQ(delays, (std::vector<std::string>{"00:00", "00:00", "00:00", "00:10"}));
}

TEST(ComputeDays, AbsentDayCountsAsAbsenceOrBecomesLeave)
{
    for (int ifGheybat : {0, 1}) {
        SCOPED_TRACE(ifGheybat);
        TShift s = DayShift();
        // With IfGheybat 0 the day without punches is under time and IsGhayeb. With 1 the same
        // 07:30 is booked as leave and the day gets a flag.
        s.IfGheybat = static_cast<int16_t>(ifGheybat);
        TPersonRec p = Person(s, {Day(0, Standard(), {})});
        Calculate(p);
        const TIODates& d = p.Days[0];
        EXPECT_EQ(d.UnderTimeAll.text(), ifGheybat == 0 ? "07:30" : "00:00");
        EXPECT_EQ(d.IsGhayeb, ifGheybat == 0 ? 1 : 0);
        EXPECT_EQ(d.Morakhasi.text(), ifGheybat == 0 ? "00:00" : "07:30");
        EXPECT_EQ(d.Flag, ifGheybat == 0 ? "" : "ا");
    }
}

TEST(ComputeDays, HolidayWorkWithoutShiftTimes)
{
    for (const auto& [max, expected] : {std::pair{"06:00", "04:00"}, std::pair{"03:00", "03:00"}}) {
        TShift s = DayShift();
        // MaxOvertime3 caps holiday overtime: the 04:00 of work stays as it is under a 06:00 cap
        // and is cut to 03:00 under a 03:00 cap.
        s.MaxOvertime3 = T(max);
        TIODates d = Day(0, {}, {"09:00", "13:00"});
        d.Holiday = true;
        TPersonRec p = Person(s, {d});
        Calculate(p);
        EXPECT_EQ(p.Days[0].OverTimeHoliday.text(), expected) << max;
        EXPECT_EQ(p.Days[0].IsKarkard, 1);
        EXPECT_EQ(p.Days[0].Working.text(), "00:00");
        EXPECT_EQ(p.Days[0].UnderTimeAll.text(), "00:00");
    }
}

TEST(ComputeDays, HolidayWorkLessTheShiftsBreakOfThatCalendarDay)
{
    TIODates d = Day(0, {}, {"09:00", "13:00"});
    d.Holiday = true;
    TPersonRec p = Person(DayShift(), {d});
    const JalaliDate date = DecodeJalaliDay(kFirstDay);
    // BreakWindows are keyed by month × 100 + day of the Jalali date. The 12:00–12:30 window lies
    // inside 09:00–13:00, so 04:00 becomes 03:30.
    p.BreakWindows.push_back({date.month * 100 + date.day, "12:00", "12:30"});
    Calculate(p);
    EXPECT_EQ(p.Days[0].OverTimeHoliday.text(), "03:30");
}

TEST(ComputeDays, HoursBasedShiftWithARequiredDay)
{
    TShift s = DayShift();
    s.IsHourShift = true;
    s.HasWorkDay = true;
    s.WorkDay = T("08:00");
    s.BreakFrom = s.BreakTo = 0;
    // With no break, an hours-based day is measured only against WorkDay. On day 0, 04:00 + 05:15
    // = 09:15 gives 08:00 working and 01:15 overtime. On day 1, 06:00 of work leaves 02:00 short.
    TPersonRec p
        = Person(s, {Day(0, {}, {"08:00", "12:00", "12:45", "18:00"}), Day(1, {}, {"09:00", "15:00"})});
    const MessageList m = Calculate(p);
    EXPECT_EQ(p.Days[0].Working.text(), "08:00");
    EXPECT_EQ(p.Days[0].OverTimeAll.text(), "01:15");
    EXPECT_EQ(p.Days[1].Working.text(), "06:00");
    EXPECT_EQ(p.Days[1].UnderTimeAll.text(), "02:00");
    EXPECT_TRUE(m.empty()) << Texts(m).front();
}

TEST(ComputeDays, HoursBasedShortfallLessHourlyLeave)
{
    TShift s = DayShift();
    s.IsHourShift = true;
    s.HasWorkDay = true;
    s.WorkDay = T("08:00");
    s.BreakFrom = s.BreakTo = 0;
    TIODates d = Day(0, {}, {"09:00", "15:00"});
    d.Intervals.push_back(Leave("15:00", "16:30", kHourly));
    TPersonRec p = Person(s, {d});
    const MessageList m = Calculate(p);
    EXPECT_EQ(p.Days[0].Morakhasi.text(), "01:30");
    EXPECT_EQ(p.Days[0].UnderTimeAll.text(), "00:30"); // 08:00 - 06:00 - 01:30
    EXPECT_TRUE(m.empty());
}

TEST(ComputeDays, WholeDayLeaveCoversTheShiftPeriod)
{
    TIODates d = Day(0, Standard(), {});
    d.Intervals.push_back(Leave("08:00", "16:00", kWholeDay));
    TPersonRec p = Person(DayShift(), {d});
    // The leave is kind 1 by default and draws on Balance1: 40:00 − 07:30 = 32:30, where 07:30 is
    // the shift's eight hours less its break. The same remainder is written to the day.
    p.Balance1 = HoursMinutes(40, 0);
    Calculate(p);
    const TIODates& r = p.Days[0];
    EXPECT_EQ(r.Morakhasi.text(), "07:30");
    EXPECT_EQ(r.MorEstehgagi.text(), "07:30");
    EXPECT_EQ(r.UnderTimeAll.text(), "00:00");
    EXPECT_EQ(r.IsGhayeb, 0);
    EXPECT_EQ(r.IsKarkard, 1);
    EXPECT_EQ(p.Balance1, HoursMinutes(32, 30));
    EXPECT_EQ(r.MorEstehgagiMande, HoursMinutes(32, 30));
}

TEST(ComputeDays, HourlyLeaveExcusesTheLateEntry)
{
    TIODates d = Day(0, Standard(), {"10:00", "16:00"});
    d.Intervals.push_back(Leave("08:00", "10:00", kHourly));
    TPersonRec p = Person(DayShift(), {d});
    const MessageList m = Calculate(p);
    EXPECT_EQ(p.Days[0].Morakhasi.text(), "02:00");
    EXPECT_EQ(p.Days[0].IsHourMorkhasi, 2);
    EXPECT_EQ(p.Days[0].Delay.text(), "00:00");
    EXPECT_EQ(p.Days[0].Hozor.text(), "08:00"); // presence starts with the leave
    // Used is set on the interval that covered the late entry.
    EXPECT_TRUE(p.Days[0].Intervals[0].Used);
    EXPECT_TRUE(m.empty()) << Texts(m).front();
}

TEST(ComputeDays, LateEntryAfterTheLeaveEndsIsLatenessWithAWarning)
{
    TIODates d = Day(0, Standard(), {"10:20", "16:00"});
    d.Intervals.push_back(Leave("08:00", "10:00", kHourly));
    TPersonRec p = Person(DayShift(), {d});
    const MessageList m = Calculate(p);
    EXPECT_EQ(p.Days[0].Delay.text(), "00:20");
    // The 00:20 between the end of the leave and the entry counts as delay and is also reported
    // once.
    EXPECT_EQ(Texts(m), std::vector<std::string>{kWarnEntryAfterLeaveEnd});
}

TEST(ComputeDays, GapInsideTheShiftCoveredByAMission)
{
    TIODates d = Day(0, Standard(), {"08:00", "10:00", "13:00", "16:00"});
    TMorkhasi mission;
    mission.From = T("10:00");
    mission.To = T("13:00");
    mission.IsMission = true;
    mission.Span = kHourly;
    mission.Name = "بازديد";
    d.Intervals.push_back(mission);
    TPersonRec p = Person(DayShift(), {d});
    const MessageList m = Calculate(p);
    EXPECT_EQ(p.Days[0].UnderTimeAll.text(), "00:00");
    // The mission covers 10:00–13:00, which is 03:00; the 00:30 break inside it is left out.
    EXPECT_EQ(p.Days[0].Mamoryat.text(), "02:30"); // the break is not a mission
    EXPECT_EQ(p.Days[0].MamoriatName, "بازديد");
    EXPECT_TRUE(m.empty()) << Texts(m).front();
}

TEST(ComputeDays, DaysOutsideEmploymentKeepTheirCreationValues)
{
    TPersonRec p = Person(DayShift(),
        {Day(0, Standard(), {"07:00", "18:00"}), Day(1, Standard(), {}),
            Day(2, Standard(), {"08:00", "16:00"}), Day(3, Standard(), {})});
    // Employment runs from day 1 to day 2 inclusive. Day 0's punches and day 3's lack of punches
    // are both ignored, so those days keep the zeros the fixtures gave them.
    p.HireDay = kFirstDay + 1;
    p.LeaveDay = kFirstDay + 2;
    Calculate(p);
    EXPECT_EQ(p.Days[0].Working.text(), "00:00");
    EXPECT_EQ(p.Days[0].Hozor.text(), "00:00");
    EXPECT_EQ(p.Days[1].IsGhayeb, 1); // inside employment: absent
    EXPECT_EQ(p.Days[2].Working.text(), "07:30");
    EXPECT_EQ(p.Days[3].IsGhayeb, 0);
    EXPECT_EQ(p.Days[3].UnderTimeAll.text(), "00:00");
}

TEST(ComputeDays, EarlyLeavingFactorOfTheShift)
{
    TPersonRec p = Person(DayShift(), {Day(0, Standard(), {"08:00", "15:00"})});
    p.HasHurryZarib = true;
    // HurryZarib multiplies the early leaving: the exit is 01:00 before 16:00, and 01:00 × 1.5 =
    // 01:30, which also becomes the under time.
    p.HurryZarib = 1.5;
    Calculate(p);
    EXPECT_EQ(p.Days[0].Hurry.text(), "01:30");
    EXPECT_EQ(p.Days[0].UnderTimeAll.text(), "01:30");
}

} // namespace
} // namespace qelvan::calc
