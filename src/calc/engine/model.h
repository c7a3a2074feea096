#pragma once

#include "calc/engine/time.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace qelvan::calc {

inline constexpr int16_t kEntry = 0;
inline constexpr int16_t kExit = 1;

struct TShiftTime {
    Millis Time = 0;
    int16_t Direction = kEntry;
};

struct TPunch {
    Millis Time = 0;
    int16_t Direction = kEntry;
};

inline constexpr int16_t kWholeDay = 1;
inline constexpr int16_t kHourly = 2;

// A leave or mission interval of one day.
struct TMorkhasi {
    Millis From = 0;
    Millis To = 0;
    bool IsLeave = false;
    bool IsMission = false;
    bool Used = false; // matched against a late entry, early exit or absence
    int16_t Span = kWholeDay;
    int KindCode = 0;
    std::string Name;
    bool IsNesfeToTamam = false;
    std::string RozaneToSaati;

    bool hourly() const { return Span == kHourly; }
};

// The person's shift header; times read leniently.
struct TShift {
    int ShiftNo = 0;
    int CalendarId = 0;
    bool IsLoopShift = false;
    bool IsHourShift = false;
    bool IsDayShift = false;
    Millis MinOvertime1 = 0, MinOvertime2 = 0, MinOvertime3 = 0;
    Millis MaxOvertime1 = 0, MaxOvertime2 = 0, MaxOvertime3 = 0;
    Millis BreakFrom = 0, BreakTo = 0;
    int PeriodMode = 0;
    Millis MaxLate = 0, MaxSoon = 0;
    int MaxLateMonth = 0; // minutes; negative: none
    int MaxSoonMonth = 0; // minutes; negative: none
    bool HasWorkDay = false;
    Millis WorkDay = 0;
    int16_t ForgetTime = 0;
    int16_t IfGheybat = 0;
    Millis ThuBreakFrom = 0, ThuBreakTo = 0;
};

// A balance of a leave kind, in milliseconds; kUnlimited when not limited.
inline constexpr Millis kUnlimited = std::numeric_limits<Millis>::min();

struct TIODates {
    int32_t Day = 0; // JalaliDayNumber
    int DayKindId = 0;
    bool Holiday = false;

    TimeSlot Hozor, Working, OverTimeHoliday, Delay, Hurry, UnderTimeAll, OverTimeLast, OverTimeFirst,
        OverTimeAll, Morakhasi, MorEstehgagi, MorEstelaji, MorBiHoghogh, Mamoryat;
    // Running balance of leave kinds 1 to 3 after this day.
    Millis MorEstehgagiMande = 0, MorEstelajiMande = 0, MorBiHoghoghMande = 0;
    int16_t IsHourMorkhasi = 0;
    std::string MorkhasiName;
    int16_t IsHourMamoriat = 0;
    std::string MamoriatName;
    std::string Flag;
    int16_t IsGhayeb = 0;
    int16_t IsKarkard = 0;

    std::vector<TPunch> Punches;
    std::vector<TMorkhasi> Intervals;
    std::vector<TShiftTime> ShiftTimes;
};

struct TPersonRec {
    int PersonId = 0;
    std::string Code;
    int32_t HireDay = 0;
    int32_t LeaveDay = 0;
    std::string FullName;
    Millis Balance1 = 0, Balance2 = 0, Balance3 = 0;
    TShift Shift;
    // Factors of the shift's first Type 7 (early leaving) and Type 2 (under-time)
    // band of the person; 1 when there is none.
    double HurryZarib = 1.0;
    bool HasHurryZarib = false;
    double UnderTimeZarib = 1.0;
    bool HasUnderTimeZarib = false;
    // The break window that the break-overlap minutes use, by calendar month
    // and day of month (month * 100 + day); days without one are absent.
    struct MonthDayBreak {
        int MonthDay = 0;
        std::string From;
        std::string To;
    };
    std::vector<MonthDayBreak> BreakWindows;
    std::vector<TIODates> Days;

    Millis& balance(int kind) { return kind == 1 ? Balance1 : kind == 2 ? Balance2 : Balance3; }
};

// A coefficient band of a shift.
struct Band {
    int ShiftNo = 0;
    int Type = 0;
    Millis MinT = 0;
    Millis MaxT = 0;
    double Zarib = 0.0;
    Millis Const = 0;
    bool IsPelekani = false;
};

// One calculation message.
struct TIOErrors {
    int PersonId = 0;
    std::string PersonCode;
    std::string PersonName;
    int32_t Day = 0;
    std::string Text;
};

// Messages of a run, in the order they were made.
class MessageList {
public:
    void Report(const TPersonRec& person, int32_t day, std::string text)
    {
        items_.push_back({person.PersonId, person.Code, person.FullName, day, std::move(text)});
    }
    void Append(MessageList&& other)
    {
        for (auto& m : other.items_)
            items_.push_back(std::move(m));
        other.items_.clear();
    }
    const std::vector<TIOErrors>& items() const { return items_; }
    bool empty() const { return items_.empty(); }
    void clear() { items_.clear(); }

private:
    std::vector<TIOErrors> items_;
};

// Minutes of [pin, pout] inside the break window [from, to], all HH:MM texts
// read strictly; 0 when the break is blank or there is no positive overlap.
// Throws StageFailure on an unreadable time.
int BreakOverlapMinutes(
    std::string_view pin, std::string_view pout, std::string_view breakFrom, std::string_view breakTo);

// The line of a message as the warnings list shows it.
std::string MessageLine(const TIOErrors& message);

} // namespace qelvan::calc
