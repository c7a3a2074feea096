/*
 * Tests the step that turns raw rows into the engine's person model. IncludePerson decides who is
 * calculated. BuildPerson lays out the period's days with their punches, shift times, flags and
 * leave or mission intervals. RoundedPunchTime moves punches to shift times, and OpeningBalance
 * works out the leave left at the period's start. Input and Punch build a PersonInput row by row,
 * PeriodOf builds a period starting at kFirstDay, and each test reads the built TPersonRec or the
 * messages BuildPerson adds to its MessageList.
 */
#include "fixtures.h"

#include "calc/engine/inputs.h"
#include "calc/engine/model_building.h"
#include "calc/engine/texts.h"

namespace qelvan::calc {
namespace {

using namespace fx;

std::string DateOf(int offset)
{
    return DayNumberToJalali(kFirstDay + offset);
}

Period PeriodOf(int days)
{
    Period p;
    p.first = kFirstDay;
    // last is inclusive, so PeriodOf(3) covers day offsets 0 to 2. today lies 100 days later, and
    // BuildPerson takes it for an unreadable leave date.
    p.last = kFirstDay + days - 1;
    p.firstText = DateOf(0);
    p.today = kFirstDay + 100;
    return p;
}

// One employee on shift 1 (08:00-16:00, day kind 1 every day) unless changed.
PersonInput Input(int days)
{
    PersonInput in;
    in.person = {7, "00000007", "Nora", "Karimi", "", "", true};
    ShiftRow s;
    s.ShiftNo = 1;
    s.CalendarId = 3;
    s.BreakFrom = "12:00";
    s.BreakTo = "12:30";
    s.MaxLateMonth = -1;
    s.MaxSoonMonth = -1;
    in.shift = s;
    in.shiftDetail = {{1, "08:00", "16:00", "", ""}};
    for (int i = 0; i < days; ++i)
        in.calendar[kFirstDay + i] = {1, false};
    return in;
}

void Punch(PersonInput& in, int offset, const char* time, int mode = 0, bool edited = false)
{
    PunchRow r;
    r.IOSDATE = DateOf(offset);
    r.IOMDATE = static_cast<double>(DayNumberToDateTime(kFirstDay + offset));
    r.IOTIME = time;
    // IOUPDATET marks an edited punch. SETIOMODE 1 or 2 marks leaving on leave or on a mission, as
    // the tests below show.
    r.IOUPDATET = edited;
    r.SETIOMODE = mode;
    r.Id = static_cast<int64_t>(in.punches.size()) + 1;
    in.punches.push_back(r);
}

std::string ShiftTimesText(const TIODates& d)
{
    std::string s;
    for (const TShiftTime& t : d.ShiftTimes)
        s += TimeText(t.Time) + (t.Direction == kEntry ? "E " : "X ");
    if (!s.empty())
        s.pop_back();
    return s;
}

TEST(IncludePerson, InactiveAndLeftBeforeThePeriod)
{
    const std::string first = "1403/07/01";
    // An active value of true or unknown is included and false is not. A leave date before the
    // period's first day excludes the person, a leave date on that day keeps them, and a blank one
    // is ignored.
    EXPECT_TRUE(IncludePerson({1, "1", "", "", "", "", true}, first));
    EXPECT_TRUE(IncludePerson({1, "1", "", "", "", "", std::nullopt}, first));
    EXPECT_FALSE(IncludePerson({1, "1", "", "", "", "", false}, first));
    EXPECT_FALSE(IncludePerson({1, "1", "", "", "", "1403/06/31", true}, first));
    EXPECT_TRUE(IncludePerson({1, "1", "", "", "", "1403/07/01", true}, first));
    EXPECT_TRUE(IncludePerson({1, "1", "", "", "", "  ", true}, first));
}

TEST(BuildPerson, DaysPunchesAndTheirFlags)
{
    PersonInput in = Input(3);
    in.person.HireDate = "1403/07/02";
    in.person.LeaveDate = "14xx/yy";
    Punch(in, 0, "16:00");
    Punch(in, 0, "08:00");
    Punch(in, 0, "08:00"); // the same row twice: read once
    Punch(in, 1, "8:7x"); // unreadable
    Punch(in, 1, "09:00", 0, true);
    MessageList m;
    const TPersonRec p = BuildPerson(in, PeriodOf(3), m);
    ASSERT_EQ(p.Days.size(), 3u);
    EXPECT_EQ(p.FullName, "Nora Karimi");
    EXPECT_EQ(p.HireDay, kFirstDay + 1);
    EXPECT_EQ(p.LeaveDay, kFirstDay + 100); // present but unreadable: today
    // The duplicate 08:00 is dropped and the rest are sorted. All punches are still kEntry, since
    // pairing has not run.
    EXPECT_EQ(Directions(p.Days[0]), "08:00E 16:00E");
    EXPECT_EQ(Directions(p.Days[1]), "09:00E 00:00E"); // in the order of their texts
    EXPECT_EQ(p.Days[1].Flag, "*");
    // The unreadable time is kept as 00:00 yet sorts by its text, after 09:00. The message carries
    // the day it came from.
    EXPECT_EQ(Texts(m), std::vector<std::string>{kMsgBadPunchTime});
    EXPECT_EQ(m.items()[0].Day, kFirstDay + 1);
}

TEST(BuildPerson, ShiftTimesCrossingMidnightAndPerDayAssignments)
{
    PersonInput in = Input(3);
    in.shiftDetail = {{1, "22:00", "06:00", "", ""}};
    in.assignments = {{kFirstDay + 2, "14:00", "", "", ""}, {kFirstDay + 2, "07:00", "11:00", "", ""}};
    MessageList m;
    const TPersonRec p = BuildPerson(in, PeriodOf(3), m);
    // The night shift's 22:00 entry falls on its own day and its 06:00 exit on the next. Day 0
    // therefore has only an entry, and day 1 starts with the previous night's exit.
    EXPECT_EQ(ShiftTimesText(p.Days[0]), "22:00E");
    EXPECT_EQ(ShiftTimesText(p.Days[1]), "06:00X 22:00E");
    // Only the assigned times, in time order; an entry without exit runs to 23:59.
    EXPECT_EQ(ShiftTimesText(p.Days[2]), "07:00E 11:00X 14:00E 23:59X");
    EXPECT_TRUE(m.empty());
}

TEST(BuildPerson, MissingShiftAndDayKind)
{
    PersonInput in = Input(2);
    in.shift.reset();
    in.calendar.erase(kFirstDay + 1);
    MessageList m;
    const TPersonRec p = BuildPerson(in, PeriodOf(2), m);
    // The missing shift is reported with Day 0 rather than a day of the period. The day without a
    // day kind gets kind 0 and no shift times.
    EXPECT_EQ(Texts(m), (std::vector<std::string>{kMsgNoShift, kMsgNoDayKind}));
    EXPECT_EQ(m.items()[0].Day, 0);
    EXPECT_EQ(p.Days[1].DayKindId, 0);
    EXPECT_TRUE(p.Days[1].ShiftTimes.empty());
}

TEST(BuildPerson, RoundingMovesPunchesInsideTheWindowsToTheShiftTimes)
{
    const std::string date = "1403/07/01";
    // The row key 701 is month × 100 + day of the punch's date. 08:10 lies in the 07:30–08:15
    // window and moves to 08:00. 16:20 lies in 15:45–16:30 and moves to 16:00.
    std::map<int, RoundingRow> rows{{701, {true, "07:30", "08:15", "15:45", "16:30", "08:00", "16:00"}}};
    EXPECT_EQ(RoundedPunchTime("08:10", date, rows), "08:00");
    EXPECT_EQ(RoundedPunchTime("16:20", date, rows), "16:00");
    EXPECT_EQ(RoundedPunchTime("12:00", date, rows), "12:00");
    rows[701].CheckRound = false;
    EXPECT_EQ(RoundedPunchTime("08:10", date, rows), "08:10");
    EXPECT_EQ(RoundedPunchTime("08:10", "1403/07/02", rows), "08:10"); // no row: its own time
}

TEST(BuildPerson, LeaveAndMissionIntervals)
{
    PersonInput in = Input(4);
    Punch(in, 1, "08:00");
    Punch(in, 1, "16:00");
    Punch(in, 3, "08:00");
    Punch(in, 3, "16:00");
    LeaveRow daily{DateOf(0), DateOf(1), "", "", "1", " استحقاقي ", false, "08:00"};
    LeaveRow hourly{DateOf(3), DateOf(3), "10:00", "12:00", "1", "استحقاقي", false, "08:00"};
    LeaveRow longOne{"1403/06/20", "1403/07/20", "", "", "3", "بدون حقوق", false, "08:00"};
    // longOne covers every day of the period, so it adds either an interval or a message on each
    // day.
    in.leaves = {longOne, daily, hourly};
    in.missions = {{DateOf(2), DateOf(2), "09:00", "11:00", "بازديد"}};
    MessageList m;
    const TPersonRec p = BuildPerson(in, PeriodOf(4), m);
    // Day 0: no punches, whole-day leaves cover the shift period.
    ASSERT_EQ(p.Days[0].Intervals.size(), 2u);
    EXPECT_EQ(p.Days[0].Intervals[0].KindCode, 3);
    // The name was given with surrounding spaces and is compared trimmed. The whole-day leave
    // takes the shift's 08:00–16:00 as its span.
    EXPECT_EQ(p.Days[0].Intervals[1].Name, "استحقاقي");
    EXPECT_EQ(p.Days[0].Intervals[1].From, T("08:00"));
    EXPECT_EQ(p.Days[0].Intervals[1].To, T("16:00"));
    // Day 1: punches and whole-day records: messages and no interval.
    EXPECT_TRUE(p.Days[1].Intervals.empty());
    // Day 2: an hourly mission without punches gives no message.
    ASSERT_EQ(p.Days[2].Intervals.size(), 2u);
    EXPECT_TRUE(p.Days[2].Intervals[1].IsMission);
    // A mission on a day without punches still yields an interval and no message, unlike whole-day
    // leave on a day with punches.
    EXPECT_EQ(p.Days[2].Intervals[1].Span, kHourly);
    // Day 3: punches, so only the hourly leave.
    ASSERT_EQ(p.Days[3].Intervals.size(), 1u);
    EXPECT_EQ(p.Days[3].Intervals[0].From, T("10:00"));
    // There are three messages: day 1 has two whole-day records with punches, and day 3 has
    // longOne with punches.
    EXPECT_EQ(Texts(m),
        (std::vector<std::string>{
            kMsgDailyLeaveWithPunches, kMsgDailyLeaveWithPunches, kMsgDailyLeaveWithPunches}));
}

TEST(BuildPerson, MarkedPunchesBecomeHourlyIntervals)
{
    PersonInput in = Input(2);
    Punch(in, 0, "08:00");
    Punch(in, 0, "10:00", 1); // leaves on leave
    Punch(in, 0, "11:30"); // comes back
    Punch(in, 0, "16:00");
    Punch(in, 1, "08:00");
    Punch(in, 1, "14:00", 2); // leaves on a mission until the shift ends
    MessageList m;
    const TPersonRec p = BuildPerson(in, PeriodOf(2), m);
    // The leave runs from the marked punch to the next punch. The mission on day 1 has no later
    // punch and ends at the shift's 16:00.
    ASSERT_EQ(p.Days[0].Intervals.size(), 1u);
    const TMorkhasi& leave = p.Days[0].Intervals[0];
    EXPECT_TRUE(leave.IsLeave);
    EXPECT_EQ(leave.Name, "مرخصي ساعتي");
    EXPECT_EQ(leave.From, T("10:00"));
    EXPECT_EQ(leave.To, T("11:30"));
    ASSERT_EQ(p.Days[1].Intervals.size(), 1u);
    EXPECT_TRUE(p.Days[1].Intervals[0].IsMission);
    EXPECT_EQ(p.Days[1].Intervals[0].Name, "ماموريت ساعتي");
    EXPECT_EQ(p.Days[1].Intervals[0].From, T("14:00"));
    EXPECT_EQ(p.Days[1].Intervals[0].To, T("16:00"));
    EXPECT_TRUE(m.empty());
}

TEST(OpeningBalance, CountsEveryDayOfADailyLeaveBeforeThePeriod)
{
    OpeningBalanceInput in;
    in.kind = LeaveKindRow{1, 1, 40 * 60, false, "08:00"}; // 40 hours a year
    in.records = {
        {"1403/05/10", "1403/05/14", "00:00", "00:00", false}, // five days: 40 hours
        {"1402/12/28", "1403/01/02", "00:00", "00:00", false}, // two of its days are in this year
        {"1403/06/01", "1403/06/01", "10:00", "12:30", true},
        {"1403/06/31", "1403/07/03", "00:00", "00:00", false}, // one day before the period
    };
    const Period period = PeriodOf(30);
    in.kind->PermitTime = 80 * 60;
    // Before the period the usage is five days at 8 hours = 40 h, two days of the leave that
    // straddles the year = 16 h, one day before the period = 8 h, and 02:30 of hours. From the
    // 80-hour allowance that leaves 80 − 64 = 16 h, less 02:30, which is 13:30.
    EXPECT_EQ(OpeningBalance(in, period), HoursMinutes(80 - 40 - 16 - 8, 0) - HoursMinutes(2, 30));
    in.kind->TransferTime = true; // allowance times the month of the period's end (Mehr, 7)
    // With TransferTime the 80 hours are multiplied by 7, the month of the period's end: 560 − 64
    // − 02:30.
    EXPECT_EQ(OpeningBalance(in, period), HoursMinutes(560 - 64, 0) - HoursMinutes(2, 30));
    in.kind->IsMahdod = 2;
    // IsMahdod 2 makes the balance unlimited.
    EXPECT_EQ(OpeningBalance(in, period), kUnlimited);
    in.kind = LeaveKindRow{1, 1, 60, false, "08:00"};
    // A 60-minute allowance against more than 64 hours of use is clamped to 0.
    EXPECT_EQ(OpeningBalance(in, period), 0); // never below zero
}

} // namespace
} // namespace qelvan::calc
