/*
 * Builds TPersonRec and TIODates values directly, without the input-reading layer, and runs the
 * two engine stages in the order a run does. DayShift, Day, Standard and Person assemble a single
 * person whose days start on kFirstDay. Calculate then pairs punches and computes the days.
 * Directions and Texts turn the results back into strings for comparison.
 */
#pragma once

// Small hand-built persons and days for the engine's tests.

#include "calc/engine/compute.h"
#include "calc/engine/model.h"
#include "calc/engine/pairing.h"
#include "calendar/jalali_day_number.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace qelvan::calc::fx {

inline Millis T(const char* text)
{
    // Parsing is strict. A bad literal fails the current test and yields 0, so the fixture still
    // builds.
    const auto t = ReadTimeStrict(text);
    EXPECT_TRUE(t) << text;
    return t.value_or(0);
}

inline const int32_t kFirstDay = JalaliToDayNumber("1403/07/01"); // a Sunday in Mehr

// A day shift 08:00-16:00 with a break 12:00-12:30 and generous overtime limits.
inline TShift DayShift()
{
    TShift s;
    s.ShiftNo = 1;
    s.IsDayShift = true;
    s.BreakFrom = T("12:00");
    s.BreakTo = T("12:30");
    s.MaxOvertime1 = s.MaxOvertime2 = s.MaxOvertime3 = T("06:00");
    // The monthly tolerances are −1 here; the tests of the monthly rule set their own value.
    s.MaxLateMonth = -1;
    s.MaxSoonMonth = -1;
    return s;
}

inline std::vector<TShiftTime> Times(std::initializer_list<std::pair<const char*, int16_t>> times)
{
    std::vector<TShiftTime> v;
    for (const auto& [t, d] : times)
        v.push_back({T(t), d});
    return v;
}

inline TIODates Day(
    int offset, std::vector<TShiftTime> shiftTimes, std::initializer_list<const char*> punches)
{
    TIODates d;
    d.Day = kFirstDay + offset;
    d.DayKindId = 1;
    d.ShiftTimes = std::move(shiftTimes);
    // Every punch starts as kEntry. Calculate's PairPunches runs on these punches before any
    // figure is computed.
    for (const char* p : punches)
        d.Punches.push_back({T(p), kEntry});
    return d;
}

inline std::vector<TShiftTime> Standard()
{
    return Times({{"08:00", kEntry}, {"16:00", kExit}});
}

inline TPersonRec Person(TShift shift, std::vector<TIODates> days)
{
    TPersonRec p;
    p.PersonId = 7;
    p.Code = "00000007";
    p.FullName = "Nora Karimi";
    p.Shift = shift;
    // Unlimited balances keep leave from being limited by a balance, unless a test sets one, as
    // the whole-day leave test does.
    p.Balance1 = p.Balance2 = p.Balance3 = kUnlimited;
    p.Days = std::move(days);
    return p;
}

inline TMorkhasi Leave(
    const char* from, const char* to, int16_t span, int kind = 1, const char* name = "استحقاقي")
{
    TMorkhasi v;
    v.From = T(from);
    v.To = T(to);
    v.IsLeave = true;
    v.Span = span;
    v.KindCode = kind;
    v.Name = name;
    return v;
}

// Pairs and computes, as a run does.
inline MessageList Calculate(TPersonRec& person, const std::vector<Band>& bands = {})
{
    MessageList messages;
    // Pairing must come before ComputeDays, which works on the punches as PairPunches left them.
    // Bands of any other shift number are dropped here.
    PairPunches(person, messages);
    ComputeDays(person, BandsOfShift(bands, person.Shift.ShiftNo), messages);
    return messages;
}

inline std::string Directions(const TIODates& d)
{
    std::string s;
    for (const TPunch& p : d.Punches)
        s += TimeText(p.Time) + (p.Direction == kEntry ? "E " : "X ");
    if (!s.empty())
        s.pop_back();
    return s;
}

inline std::vector<std::string> Texts(const MessageList& m)
{
    std::vector<std::string> v;
    for (const auto& e : m.items())
        v.push_back(e.Text);
    return v;
}

} // namespace qelvan::calc::fx
