/*
 * Builds one person's record for a calculation period from the loaded input rows. BuildPerson sets
 * identity, the three opening leave balances and factors, then runs its day stages in order:
 * createDays makes one day per period day with its punches, applyCalendar sets day kinds,
 * staticShiftTimes fills shift times by day kind, assignedShiftTimes overrides them on assigned
 * days, and loadIntervals adds leave, mission and marked-punch intervals. Each stage needs the
 * ones before it, since shift rows match by day kind and interval rules look at punches and shift
 * times. Problems are reported to the message list and the build goes on.
 */
#include "calc/engine/model_building.h"

#include "calc/engine/stage.h"
#include "calc/engine/texts.h"
#include "calendar/jalali_day_number.h"
#include "calendar/text_number.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace qelvan::calc {

namespace {

// A shift or leave time column counts when it holds more than blanks or ":".
bool given(std::string_view text)
{
    text = Trimmed(text);
    return !text.empty() && text != ":";
}

// Stricter than given: both columns must hold a time other than 00:00, so a record with hours
// 00:00 to 00:00, or only one hour filled, counts as whole-day.
bool hoursGiven(const std::string& from, const std::string& to)
{
    auto one = [](std::string_view t) {
        t = Trimmed(t);
        return !t.empty() && t != ":" && t != "00:00";
    };
    return one(from) && one(to);
}

int32_t dayOrZero(const std::string& text)
{
    return TryJalaliToDayNumber(Trimmed(text)).value_or(0);
}

// Turns each time column into milliseconds with ReadTimeLenient; unlike the shift detail columns
// read later, none of these columns produces a message.
TShift shiftOf(const ShiftRow& r)
{
    TShift s;
    s.ShiftNo = r.ShiftNo;
    s.CalendarId = r.CalendarId;
    s.IsLoopShift = r.IsLoopShift;
    s.IsHourShift = r.IsHourShift;
    s.IsDayShift = r.IsDayShift;
    s.MinOvertime1 = ReadTimeLenient(r.MinOvertime1);
    s.MinOvertime2 = ReadTimeLenient(r.MinOvertime2);
    s.MinOvertime3 = ReadTimeLenient(r.MinOvertime3);
    s.MaxOvertime1 = ReadTimeLenient(r.MaxOvertime1);
    s.MaxOvertime2 = ReadTimeLenient(r.MaxOvertime2);
    s.MaxOvertime3 = ReadTimeLenient(r.MaxOvertime3);
    s.BreakFrom = ReadTimeLenient(r.BreakFrom);
    s.BreakTo = ReadTimeLenient(r.BreakTo);
    s.PeriodMode = r.PeriodMode;
    s.MaxLate = ReadTimeLenient(r.MaxLate);
    s.MaxSoon = ReadTimeLenient(r.MaxSoon);
    s.MaxLateMonth = r.MaxLateMonth;
    s.MaxSoonMonth = r.MaxSoonMonth;
    s.HasWorkDay = r.HasWorkDay;
    s.WorkDay = ReadTimeLenient(r.WorkDay);
    s.ForgetTime = static_cast<int16_t>(r.ForgetTime);
    s.IfGheybat = static_cast<int16_t>(r.IfGheybat);
    s.ThuBreakFrom = ReadTimeLenient(r.ThuBreakFrom);
    s.ThuBreakTo = ReadTimeLenient(r.ThuBreakTo);
    return s;
}

// Days with their punches: DISTINCT rows of the day, by IOMDATE then IOTIME.
void createDays(TPersonRec& person, const PersonInput& in, const Period& period, MessageList& messages)
{
    // Sorting by day text, IOMDATE, IOTIME and IOUPDATET orders rows for the day walk below and
    // puts identical rows side by side, so each duplicate is caught by comparing it with the
    // previous kept row.
    std::vector<const PunchRow*> rows;
    rows.reserve(in.punches.size());
    for (const PunchRow& p : in.punches)
        rows.push_back(&p);
    std::sort(rows.begin(), rows.end(), [](const PunchRow* a, const PunchRow* b) {
        return std::tie(a->IOSDATE, a->IOMDATE, a->IOTIME, a->IOUPDATET)
            < std::tie(b->IOSDATE, b->IOMDATE, b->IOTIME, b->IOUPDATET);
    });
    size_t next = 0;
    person.Days.reserve(static_cast<size_t>(std::max(0, period.last - period.first + 1)));
    for (int32_t day = period.first; day <= period.last; ++day) {
        TIODates d;
        d.Day = day;
        const std::string text = DayNumberToJalali(day);
        // Rows and days both ascend, so one forward cursor visits each row once, passing over rows
        // dated before the current day; this relies on day texts sorting as text in day order.
        while (next < rows.size() && rows[next]->IOSDATE < text)
            ++next;
        const PunchRow* previous = nullptr;
        for (; next < rows.size() && rows[next]->IOSDATE == text; ++next) {
            const PunchRow& r = *rows[next];
            if (previous && previous->IOMDATE == r.IOMDATE && previous->IOTIME == r.IOTIME
                && previous->IOUPDATET == r.IOUPDATET)
                continue; // identical rows are read once
            previous = &r;
            // With rounding on, a punch inside a rounding window of this date becomes that
            // window's shift time before it is read.
            const std::string time
                = period.rounding ? RoundedPunchTime(r.IOTIME, text, in.rounding) : r.IOTIME;
            // An unreadable time is reported but still kept as a punch at 0, so the day's punch
            // count stays as recorded; every punch starts as an entry until PairPunches sets
            // directions.
            const auto t = ReadTimeStrict(time);
            if (!t)
                messages.Report(person, day, kMsgBadPunchTime);
            d.Punches.push_back(TPunch{t.value_or(0), kEntry});
            if (r.IOUPDATET)
                d.Flag = kFlagEdited;
        }
        person.Days.push_back(std::move(d));
    }
}

// A day missing from the calendar is reported and treated as a working day of kind 0, which then
// matches only shift detail rows of day kind 0.
void applyCalendar(TPersonRec& person, const PersonInput& in, MessageList& messages)
{
    for (TIODates& d : person.Days) {
        const auto found = in.calendar.find(d.Day);
        if (found == in.calendar.end()) {
            d.DayKindId = 0;
            d.Holiday = false;
            messages.Report(person, d.Day, kMsgNoDayKind);
        } else {
            d.DayKindId = found->second.DayKindId;
            d.Holiday = found->second.Holiday;
        }
    }
}

// Strict read that yields 0 for an unreadable time; a null message skips the report, which the
// callers use for first exit columns.
Millis readOrReport(
    const std::string& text, TPersonRec& person, int32_t day, const char* message, MessageList& messages)
{
    const auto t = ReadTimeStrict(text);
    if (!t && message)
        messages.Report(person, day, message);
    return t.value_or(0);
}

// Fills each day's shift times from the first shift detail row of its kind, up to two entry and
// exit pairs. A first exit earlier than the first entry, as with entry 22:00 and exit 06:00, is
// carried to become the next day's first shift time, or dropped on the period's last day.
void staticShiftTimes(TPersonRec& person, const PersonInput& in, MessageList& messages)
{
    std::vector<TShiftTime> carried;
    for (size_t i = 0; i < person.Days.size(); ++i) {
        TIODates& d = person.Days[i];
        d.ShiftTimes = std::move(carried);
        carried.clear();
        const auto row = std::find_if(in.shiftDetail.begin(), in.shiftDetail.end(),
            [&](const ShiftDetailRow& r) { return r.DayKind == d.DayKindId; });
        if (row == in.shiftDetail.end())
            continue;
        if (given(row->H_ENT1))
            d.ShiftTimes.push_back(
                {readOrReport(row->H_ENT1, person, d.Day, kMsgNoEntry1, messages), kEntry});
        if (given(row->H_EXT1)) {
            // An unreadable exit counts as 00:00 instead of ending the run.
            const TShiftTime exit{readOrReport(row->H_EXT1, person, d.Day, nullptr, messages), kExit};
            // The first entry is read leniently even when not given, and an unreadable exit reads
            // as 00:00, so it is carried whenever that entry is after 00:00.
            if (exit.Time >= ReadTimeLenient(row->H_ENT1))
                d.ShiftTimes.push_back(exit);
            else if (i + 1 < person.Days.size())
                carried.push_back(exit); // the period crosses midnight
        }
        if (given(row->H_ENT2))
            d.ShiftTimes.push_back(
                {readOrReport(row->H_ENT2, person, d.Day, kMsgNoEntry2, messages), kEntry});
        if (given(row->H_EXT2))
            d.ShiftTimes.push_back({readOrReport(row->H_EXT2, person, d.Day, kMsgNoExit2, messages), kExit});
    }
}

// Keeps the list in time order: after the last time at or before the entry.
void insertPair(std::vector<TShiftTime>& st, Millis entry, Millis exit)
{
    // Example: for 08:00, 12:00, 13:00, 17:00 and entry 12:30, at becomes 2, giving 08:00, 12:00,
    // 12:30, the exit, 13:00, 17:00; the exit always follows its entry whatever its time.
    size_t at = 0;
    for (size_t k = 0; k < st.size(); ++k)
        if (st[k].Time <= entry)
            at = k + 1;
    st.insert(st.begin() + static_cast<std::ptrdiff_t>(at), TShiftTime{entry, kEntry});
    st.insert(st.begin() + static_cast<std::ptrdiff_t>(at + 1), TShiftTime{exit, kExit});
}

// Assignment rows of a day replace its static shift times, including any exit carried from the day
// before. An entry without an exit runs to 23:59, and a first exit without an entry is put first.
void assignedShiftTimes(TPersonRec& person, const PersonInput& in, MessageList& messages)
{
    const Millis endOfDay = HoursMinutes(23, 59);
    size_t next = 0;
    for (TIODates& d : person.Days) {
        // One cursor over the assignments relies on them being ordered by FDate; rows for days
        // before the current one are skipped for good.
        while (next < in.assignments.size() && in.assignments[next].FDate < d.Day)
            ++next;
        if (next >= in.assignments.size() || in.assignments[next].FDate != d.Day)
            continue;
        d.ShiftTimes.clear();
        for (; next < in.assignments.size() && in.assignments[next].FDate == d.Day; ++next) {
            const DayAssignmentRow& r = in.assignments[next];
            if (given(r.H_ENT1)) {
                const Millis entry = readOrReport(r.H_ENT1, person, d.Day, kMsgNoEntry1, messages);
                const Millis exit
                    = given(r.H_EXT1) ? readOrReport(r.H_EXT1, person, d.Day, nullptr, messages) : endOfDay;
                insertPair(d.ShiftTimes, entry, exit);
            } else if (given(r.H_EXT1)) {
                d.ShiftTimes.insert(d.ShiftTimes.begin(),
                    TShiftTime{readOrReport(r.H_EXT1, person, d.Day, nullptr, messages), kExit});
            }
            if (given(r.H_ENT2)) {
                const Millis entry = readOrReport(r.H_ENT2, person, d.Day, kMsgNoEntry2, messages);
                const Millis exit = given(r.H_EXT2)
                    ? readOrReport(r.H_EXT2, person, d.Day, kMsgNoExit2, messages)
                    : endOfDay;
                insertPair(d.ShiftTimes, entry, exit);
            }
        }
    }
}

struct RecordTexts {
    const std::string& fromDate;
    const std::string& toDate;
    const std::string& fromH;
    const std::string& toH;
};

// One leave or mission record on one day; `make` fills the kind fields.
template <typename Make>
void recordIntervals(
    TPersonRec& person, TIODates& d, const RecordTexts& r, bool mission, MessageList& messages, Make&& make)
{
    const bool hourly = hoursGiven(r.fromH, r.toH);
    auto add = [&](Millis from, Millis to, int16_t span) {
        TMorkhasi v = make();
        v.From = from;
        v.To = to;
        v.Span = span;
        d.Intervals.push_back(std::move(v));
    };
    // A day without punches takes an hourly record at its lenient times, warning for leave only,
    // or a whole-day record as one interval per shift period, or only a message when it has no
    // shift times. A day with punches takes only hourly records, read strictly with bad ends
    // reported and set to 0.
    if (d.Punches.empty()) {
        if (hourly) {
            add(ReadTimeLenient(r.fromH), ReadTimeLenient(r.toH), kHourly);
            if (!mission)
                messages.Report(person, d.Day, kMsgHourlyLeaveWithoutPunches);
        } else if (d.ShiftTimes.empty()) {
            messages.Report(
                person, d.Day, mission ? kMsgDailyMissionWithoutShift : kMsgDailyLeaveWithoutShift);
        } else {
            forEachShiftPeriod(d, [&](Millis in, Millis out) { add(in, out, kWholeDay); });
        }
    } else if (hourly) {
        const Millis from = readOrReport(
            r.fromH, person, d.Day, mission ? kMsgBadMissionStart : kMsgBadLeaveStart, messages);
        const Millis to
            = readOrReport(r.toH, person, d.Day, mission ? kMsgBadMissionEnd : kMsgBadLeaveEnd, messages);
        add(from, to, kHourly);
    } else {
        messages.Report(person, d.Day, mission ? kMsgDailyMissionWithPunches : kMsgDailyLeaveWithPunches);
    }
}

bool coversDay(const std::string& from, const std::string& to, const std::string& day)
{
    return from <= day && to >= day;
}

// Turns punches marked with SETIOMODE 1 (leave) or 2 (mission) into hourly intervals of kind code
// 1. A marked first punch gives an interval from the first shift time to it; a later marked punch
// starts an interval that the next punch ends, whatever that punch's mark. Example: 08:00, 10:00
// marked 1, 11:30, 17:00 give leave 10:00 to 11:30.
void markedPunchIntervals(TIODates& d, const std::vector<const PunchRow*>& rows)
{
    int mode = 0;
    bool opened = false;
    bool closed = false;
    Millis prevTime = 0;
    auto add = [&](int kind, Millis from, Millis to) {
        TMorkhasi v;
        v.From = from;
        v.To = to;
        v.IsLeave = kind == 1;
        v.IsMission = kind == 2;
        v.Span = kHourly;
        v.KindCode = 1;
        v.Name = kind == 2 ? kNameHourlyMission : kNameHourlyLeave;
        v.RozaneToSaati = "0";
        d.Intervals.push_back(std::move(v));
    };
    for (size_t r = 0; r < rows.size(); ++r) {
        // An unreadable time was reported when the day's punches were read.
        const auto t = ReadTimeStrict(rows[r]->IOTIME);
        const Millis time = t.value_or(-kDay);
        // After a marked first punch the next punch is read for its own mark instead of ending an
        // interval, because opened sends it down this branch.
        if (mode < 1 || opened) {
            closed = false;
            mode = rows[r]->SETIOMODE;
            if (r == 0 && (mode == 1 || mode == 2)) {
                opened = true;
                if (d.ShiftTimes.empty())
                    throw StageFailure("شيفت روز تعريف نشده است");
                add(mode, d.ShiftTimes.front().Time, time);
            } else {
                opened = false;
            }
        } else {
            add(mode, prevTime, time);
            closed = true;
            mode = 0;
        }
        prevTime = t.value_or(0);
    }
    // A marked last punch with nothing to end it runs to the end of the shift period containing
    // it; a punch at 0 is not extended.
    if ((mode == 1 || mode == 2) && prevTime != 0 && !closed && !opened)
        forEachShiftPeriod(d, [&](Millis in, Millis out) {
            if (in <= prevTime && out >= prevTime)
                add(mode, prevTime, out);
        });
}

// Punches are sorted here by Id within equal times and kept with duplicates, so the marked-punch
// walk sees every row of the day.
void loadIntervals(TPersonRec& person, const PersonInput& in, MessageList& messages)
{
    std::vector<const PunchRow*> punches;
    for (const PunchRow& p : in.punches)
        punches.push_back(&p);
    std::stable_sort(punches.begin(), punches.end(), [](const PunchRow* a, const PunchRow* b) {
        return std::tie(a->IOSDATE, a->IOMDATE, a->IOTIME, a->Id)
            < std::tie(b->IOSDATE, b->IOMDATE, b->IOTIME, b->Id);
    });
    size_t nextPunch = 0;
    for (TIODates& d : person.Days) {
        const std::string text = DayNumberToJalali(d.Day);
        // A failing leave record is reported and ends that day's remaining leave records, but
        // intervals already added stay, and missions and marked punches still load.
        try {
            for (const LeaveRow& r : in.leaves) {
                if (!coversDay(r.FromDate, r.ToDate, text))
                    continue;
                const std::string_view codeText = Trimmed(r.KindCode);
                // A blank kind code counts as kind 0; any other text must parse as an integer.
                const auto code = codeText.empty() ? std::optional<int>(0) : ParseInt(codeText);
                if (!code)
                    throw StageFailure("کد نوع مرخصي عدد نيست");
                recordIntervals(person, d, {r.FromDate, r.ToDate, r.FromH, r.ToH}, false, messages, [&] {
                    TMorkhasi v;
                    v.IsLeave = true;
                    v.KindCode = *code;
                    v.Name = std::string(Trimmed(r.KindName));
                    v.IsNesfeToTamam = r.IsNesfeToTamam;
                    v.RozaneToSaati = r.RozaneToSaati;
                    return v;
                });
            }
        } catch (const std::exception& e) {
            messages.Report(person, d.Day, std::string(kMsgLeaveLoadFailed) + e.what());
        }
        try {
            for (const MissionRow& r : in.missions) {
                if (!coversDay(r.FromDate, r.ToDate, text))
                    continue;
                recordIntervals(person, d, {r.FromDate, r.ToDate, r.FromH, r.ToH}, true, messages, [&] {
                    TMorkhasi v;
                    v.IsMission = true;
                    v.Name = std::string(Trimmed(r.KindName));
                    return v;
                });
            }
        } catch (const std::exception& e) {
            messages.Report(person, d.Day, std::string(kMsgMissionLoadFailed) + e.what());
        }
        std::vector<const PunchRow*> rows;
        while (nextPunch < punches.size() && punches[nextPunch]->IOSDATE < text)
            ++nextPunch;
        for (; nextPunch < punches.size() && punches[nextPunch]->IOSDATE == text; ++nextPunch)
            rows.push_back(punches[nextPunch]);
        try {
            markedPunchIntervals(d, rows);
        } catch (const std::exception& e) {
            messages.Report(person, d.Day, std::string(kMsgMarkedPunchLoadFailed) + e.what());
        }
    }
}

const char* balanceMessage(int kind)
{
    return kind == 1 ? kMsgBalance1 : kind == 2 ? kMsgBalance2 : kMsgBalance3;
}

} // namespace

bool IncludePerson(const PersonRow& row, const std::string& periodFirstText)
{
    // A missing IsActive value counts as active, and a blank leaving date always includes the
    // person.
    if (row.IsActive.has_value() && !*row.IsActive)
        return false;
    const std::string_view leave = Trimmed(row.LeaveDate);
    return leave.empty() || !(leave < std::string_view(periodFirstText));
}

std::string RoundedPunchTime(
    const std::string& time, const std::string& date, const std::map<int, RoundingRow>& rounding)
{
    // Month comes from characters 5 and 6 and day from the last two, keyed as month * 100 + day;
    // for example 1402/03/15 gives key 315.
    if (date.size() < 10)
        return time;
    const int month = ParseInt(std::string_view(date).substr(5, 2)).value_or(0);
    const int day = ParseInt(std::string_view(date).substr(date.size() - 2)).value_or(0);
    const auto found = rounding.find(month * 100 + day);
    // Without a detail row the punch keeps its own time.
    if (found == rounding.end() || !found->second.CheckRound)
        return time;
    const RoundingRow& r = found->second;
    const std::string_view t = Trimmed(time);
    // Text comparisons order correctly only for zero-padded times, and the entry window wins when
    // both hold the time. Example: window 07:30 to 08:15 with H_ENT1 08:00 turns 07:52 into 08:00.
    if (Trimmed(r.TimeInFrom) <= t && t <= Trimmed(r.TimeInTo))
        return r.H_ENT1;
    if (t < Trimmed(r.TimeOutFrom) || t > Trimmed(r.TimeOutTo))
        return time;
    return r.H_EXT1;
}

Millis OpeningBalance(const OpeningBalanceInput& input, const Period& period)
{
    const LeaveKindRow kind = input.kind.value_or(LeaveKindRow{});
    if (kind.IsMahdod == 2)
        return kUnlimited;
    // With Unit 1 only use since the first day of the period's year counts; otherwise the start is
    // day 0.
    const int32_t start = kind.Unit == 1 ? *EncodeJalaliDay(DecodeJalaliDay(period.first).year, 1, 1) : 0;
    const Millis dayLength = ReadTimeLenient(kind.RozaneToSaati);
    Millis used = 0;
    for (const BalanceLeaveRow& r : input.records) {
        const auto from = TryJalaliToDayNumber(Trimmed(r.FromDate));
        const auto to = TryJalaliToDayNumber(Trimmed(r.ToDate));
        if (!from || !to)
            throw StageFailure("تاريخ مرخصي اشتباه است");
        if (r.IsHour) {
            // An hourly record counts by its first day alone, when that lies from the start up to
            // the day before the period.
            if (*from < start || *from >= period.first)
                continue;
            const auto a = ReadTimeStrict(r.FromH);
            const auto b = ReadTimeStrict(r.ToH);
            if (!a || !b)
                throw StageFailure("ساعت مرخصي اشتباه است");
            used += *b - *a;
        } else {
            // Every day of the record between the start and the period.
            const int32_t first = std::max(*from, start);
            const int32_t last = std::min(*to, period.first - 1);
            if (last >= first)
                used += static_cast<Millis>(last - first + 1) * dayLength;
        }
    }
    // With TransferTime the monthly allowance is multiplied by the month of the period's last day.
    // Example: PermitTime 1200 and month 4 allow 4800 minutes; a three-day record at 07:20 per day
    // uses 1320 and an hourly 09:00 to 11:30 uses 150, leaving 3330.
    Millis allowance = kind.PermitTime * kMinute;
    if (kind.TransferTime)
        allowance *= DecodeJalaliDay(period.last).month;
    return std::max<Millis>(0, allowance - used);
}

TPersonRec BuildPerson(const PersonInput& in, const Period& period, MessageList& messages)
{
    TPersonRec person;
    const PersonRow& row = in.person;
    person.PersonId = row.PersonId;
    person.Code = row.Code;
    person.HireDay = dayOrZero(row.HireDate);
    const std::string_view leave = Trimmed(row.LeaveDate);
    // A blank leaving date gives 0, while one that cannot be read falls back to period.today.
    person.LeaveDay = leave.empty() ? 0 : TryJalaliToDayNumber(leave).value_or(period.today);
    person.FullName = row.FirstName + " " + row.LastName;
    // Code and FullName are set first because Report copies them into each message; a kind whose
    // balance fails is reported with day 0 and starts at 0.
    for (int kind = 1; kind <= 3; ++kind) {
        try {
            person.balance(kind) = OpeningBalance(in.balances[static_cast<size_t>(kind - 1)], period);
        } catch (const std::exception& e) {
            messages.Report(person, 0, std::string(balanceMessage(kind)) + e.what());
            person.balance(kind) = 0;
        }
    }
    if (in.hurryZarib) {
        person.HasHurryZarib = true;
        person.HurryZarib = *in.hurryZarib;
    }
    if (in.underTimeZarib) {
        person.HasUnderTimeZarib = true;
        person.UnderTimeZarib = *in.underTimeZarib;
    }
    person.BreakWindows = in.breakWindows;

    createDays(person, in, period, messages);
    // Without a shift row the default shift header stays and the build goes on, reporting with day
    // 0.
    if (in.shift)
        person.Shift = shiftOf(*in.shift);
    else
        messages.Report(person, 0, kMsgNoShift);
    applyCalendar(person, in, messages);
    staticShiftTimes(person, in, messages);
    assignedShiftTimes(person, in, messages);
    loadIntervals(person, in, messages);
    return person;
}

} // namespace qelvan::calc
