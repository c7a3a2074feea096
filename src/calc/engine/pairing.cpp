/*
 * Sets entry and exit directions on each day's punches and completes unpaired ones, day by day in
 * order. PairPunches keeps a carry flag that becomes true when a loop-shift day ending on an entry
 * is closed at 23:59, so the next day's punches start as exits and an opening exit gets a 00:00
 * entry. pairDay alternates directions from the right start, fixUp adds midnight bounds to
 * loop-shift times and punches or reports unmatched punches, and missingPunch completes an odd
 * count by the shift's ForgetTime. A failing day is reported and the walk goes on with carry as
 * left.
 */
#include "calc/engine/pairing.h"

#include "calc/engine/stage.h"
#include "calc/engine/texts.h"

#include <cstdlib>

namespace qelvan::calc {

namespace {

constexpr Millis kMidnight = 0;
constexpr Millis kEndOfDay = HoursMinutes(23, 59);

// Punch k gets direction (start + k) % 2, so start 0 gives entry, exit, entry and start 1 begins
// with an exit.
void alternate(std::vector<TPunch>& punches, int start)
{
    for (size_t k = 0; k < punches.size(); ++k)
        punches[k].Direction = static_cast<int16_t>((start + static_cast<int>(k)) % 2);
}

void fixUp(TPersonRec& person, TIODates& day, bool& carry, MessageList& messages)
{
    const bool night = person.Shift.IsLoopShift;
    auto& st = day.ShiftTimes;
    if (night && !st.empty()) {
        if (st.front().Direction == kExit)
            st.insert(st.begin(), TShiftTime{kMidnight, kEntry});
        if (st.back().Direction == kEntry)
            st.push_back(TShiftTime{kEndOfDay, kExit});
    }
    auto& p = day.Punches;
    if (p.empty())
        return;
    if (p.front().Direction == kExit) {
        if (night || carry)
            p.insert(p.begin(), TPunch{kMidnight, kEntry});
        else
            messages.Report(person, day.Day,
                std::string(kMsgNoEntryForExit) + TimeText(p.front().Time) + kMsgNotRegistered);
    }
    if (p.back().Direction == kExit) {
        carry = false;
    } else if (night) {
        p.push_back(TPunch{kEndOfDay, kExit});
        carry = true;
    } else {
        messages.Report(
            person, day.Day, std::string(kMsgNoExitForEntry) + TimeText(p.back().Time) + kMsgNotRegistered);
    }
}

// ForgetTime 1 closes an odd day with an exit one second after the last punch. ForgetTime 2 finds
// the shift time nearest the last punch: an entry appends the following shift time, an exit
// inserts the preceding one before the last punch. Other codes leave the day odd.
void missingPunch(const TShift& shift, TIODates& day)
{
    auto& p = day.Punches;
    if (p.size() % 2 == 0)
        return;
    if (shift.ForgetTime == 1) {
        p.push_back(TPunch{p.back().Time + kSecond, kExit});
        day.Flag = kFlagForgotExit;
        return;
    }
    const auto& st = day.ShiftTimes;
    if (shift.ForgetTime != 2 || st.empty())
        return;
    const Millis last = p.back().Time;
    size_t nearest = 0;
    for (size_t k = 1; k < st.size(); ++k)
        if (std::llabs(st[k].Time - last) < std::llabs(st[nearest].Time - last))
            nearest = k;
    if (st[nearest].Direction == kEntry) {
        if (nearest + 1 >= st.size())
            throw StageFailure("زمان بعدي شيفت وجود ندارد");
        p.push_back(TPunch{st[nearest + 1].Time, st[nearest + 1].Direction});
    } else {
        if (nearest == 0)
            throw StageFailure("زمان قبلي شيفت وجود ندارد");
        p.insert(p.end() - 1, TPunch{st[nearest - 1].Time, st[nearest - 1].Direction});
    }
    day.Flag = kFlagFromShift;
}

void pairDay(TPersonRec& person, TIODates& day, bool& carry, MessageList& messages)
{
    const TShift& shift = person.Shift;
    if (shift.IsHourShift) {
        alternate(day.Punches, 0);
        return;
    }
    if (day.ShiftTimes.empty()) {
        if (!day.Punches.empty()) {
            alternate(day.Punches, carry ? 1 : 0);
            fixUp(person, day, carry, messages);
        }
    } else {
        if (!day.Punches.empty()) {
            int start = day.ShiftTimes.front().Direction == kEntry ? 0 : 1;
            if (carry)
                start = 1;
            alternate(day.Punches, start);
        }
        fixUp(person, day, carry, messages);
    }
    missingPunch(shift, day);
}

} // namespace

void PairPunches(TPersonRec& person, MessageList& messages)
{
    bool carry = false;
    for (TIODates& day : person.Days) {
        try {
            pairDay(person, day, carry, messages);
        } catch (const std::exception& e) {
            messages.Report(person, day.Day, std::string(kMsgPairingFailed) + e.what());
        }
    }
}

} // namespace qelvan::calc
