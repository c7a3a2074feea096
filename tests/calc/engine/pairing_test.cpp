/*
 * Checks how PairPunches marks each day's punches as entry (E) or exit (X) and reports what it
 * cannot pair. Each test builds a person from fx fixtures, runs PairPunches over all of that
 * person's days with one MessageList, then compares a day's Directions text and the messages. The
 * shift's IsLoopShift, IsHourShift and ForgetTime settings choose which pairing rules apply.
 */
#include "fixtures.h"

#include "calc/engine/texts.h"

namespace qelvan::calc {
namespace {

using namespace fx;

TEST(PairPunches, OrdinaryShiftAlternatesFromTheShiftsFirstTime)
{
    TPersonRec p = Person(DayShift(), {Day(0, Standard(), {"07:55", "12:00", "13:00", "16:30"})});
    MessageList m;
    PairPunches(p, m);
    // The four punches are read against the Standard times. The first punch takes the direction of
    // the shift's first time, an entry, and the rest alternate from there.
    EXPECT_EQ(Directions(p.Days[0]), "07:55E 12:00X 13:00E 16:30X");
    EXPECT_TRUE(m.empty());
}

TEST(PairPunches, NightShiftClosesAtMidnightAndCarriesToTheNextDayWithPunches)
{
    TShift night = DayShift();
    night.IsLoopShift = true;
    const auto evening = Times({{"22:00", kEntry}});
    const auto morning = Times({{"06:00", kExit}, {"22:00", kEntry}});
    TPersonRec p = Person(
        night, {Day(0, evening, {"21:55"}), Day(1, morning, {}), Day(2, morning, {"06:05", "21:58"})});
    MessageList m;
    PairPunches(p, m);
    // On a loop shift, the lone 21:55 entry is closed by a made-up 23:59 exit, and that time is
    // also appended to the day's shift times.
    EXPECT_EQ(Directions(p.Days[0]), "21:55E 23:59X");
    EXPECT_EQ(p.Days[0].ShiftTimes.back().Time, T("23:59"));
    // The carry survives a day without punches.
    EXPECT_EQ(Directions(p.Days[2]), "00:00E 06:05X 21:58E 23:59X");
    // Day 2 opens with a made-up 00:00 entry carried over from day 0's open shift. A time 0 entry
    // is placed at the front of its shift times, ahead of 06:00.
    EXPECT_EQ(p.Days[2].ShiftTimes.front().Time, 0);
    EXPECT_TRUE(m.empty());
}

TEST(PairPunches, NightShiftDayStartingWithTheShiftsExit)
{
    TShift night = DayShift();
    night.IsLoopShift = true;
    TPersonRec p = Person(night, {Day(0, Times({{"06:00", kExit}}), {"06:10"})});
    MessageList m;
    PairPunches(p, m);
    // There is no evening before this day, yet a day whose first shift time is an exit still gets
    // a 00:00 entry ahead of its 06:10 punch.
    EXPECT_EQ(Directions(p.Days[0]), "00:00E 06:10X");
}

TEST(PairPunches, MissingPunchRules)
{
    struct Case {
        int forgetTime;
        const char* punch;
        const char* directions;
        const char* flag;
    };
    // Each case has one punch on a Standard day. ForgetTime 0 leaves the punch unpaired with no
    // flag, 1 adds an exit, and 2 adds a time taken from the shift's own times.
    const Case cases[] = {
        {0, "08:05", "08:05E", ""}, {1, "08:05", "08:05E 08:05X", "ف"},
        {2, "07:50", "07:50E 16:00X", "ا"}, // nearest shift time an entry: its exit follows
        {2, "15:40", "08:00E 15:40E", "ا"}, // nearest an exit: the entry before it goes first
    };
    for (const Case& c : cases) {
        TShift s = DayShift();
        s.ForgetTime = static_cast<int16_t>(c.forgetTime);
        TPersonRec p = Person(s, {Day(0, Standard(), {c.punch})});
        MessageList m;
        PairPunches(p, m);
        EXPECT_EQ(Directions(p.Days[0]), c.directions) << c.forgetTime << ' ' << c.punch;
        EXPECT_EQ(p.Days[0].Flag, c.flag);
        // With ForgetTime 1, the added exit is the punch's time plus one kSecond, not a copy of
        // it.
        if (c.forgetTime == 1) {
            EXPECT_EQ(p.Days[0].Punches[1].Time, T("08:05") + kSecond);
        }
    }
}

TEST(PairPunches, UnpairedPunchesOfAnOrdinaryShiftAreReported)
{
    // A shift whose exit crossed midnight into this day: it starts with an exit.
    TPersonRec p
        = Person(DayShift(), {Day(0, Times({{"02:00", kExit}, {"22:00", kEntry}}), {"01:50", "22:05"})});
    MessageList m;
    PairPunches(p, m);
    // An ordinary shift takes its directions from the shift times, so 01:50 becomes an exit and
    // 22:05 an entry. Neither punch has a partner, so one message per unpaired punch is added, in
    // day order.
    EXPECT_EQ(Directions(p.Days[0]), "01:50X 22:05E");
    EXPECT_EQ(Texts(m),
        (std::vector<std::string>{
            "ورود براي ساعت خروج01:50 ثبت نشده است", "خروج براي ساعت ورود 22:05 ثبت نشده است"}));
}

TEST(PairPunches, HoursBasedShiftOnlyAlternates)
{
    TShift s = DayShift();
    s.IsHourShift = true;
    s.ForgetTime = 1;
    TPersonRec p = Person(s, {Day(0, {}, {"09:00", "12:00", "13:00"})});
    MessageList m;
    PairPunches(p, m);
    // An hours-based shift ignores ForgetTime and has no shift times. The three punches alternate
    // starting from an entry, the last stays unpaired, and nothing is reported.
    EXPECT_EQ(Directions(p.Days[0]), "09:00E 12:00X 13:00E");
    EXPECT_TRUE(m.empty());
}

TEST(PairPunches, AFailingDayIsReportedAndTheNextDayStillPaired)
{
    TShift s = DayShift();
    s.ForgetTime = 2;
    // The only shift time is an entry: there is no exit to copy.
    TPersonRec p
        = Person(s, {Day(0, Times({{"08:00", kEntry}}), {"08:10"}), Day(1, Standard(), {"08:00", "16:00"})});
    MessageList m;
    PairPunches(p, m);
    // ForgetTime 2 finds no exit among the shift times, so pairing day 0 fails. The last message
    // starts with kMsgPairingFailed and carries kFirstDay as its day.
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.items().back().Text.rfind(kMsgPairingFailed, 0), 0u);
    EXPECT_EQ(m.items().back().Day, kFirstDay);
    // The failure is confined to day 0: the next day's two punches are still paired normally.
    EXPECT_EQ(Directions(p.Days[1]), "08:00E 16:00X");
}

} // namespace
} // namespace qelvan::calc
