#pragma once

// Plain rows that the loading step fetches from the database, and that the
// engine turns into its model. Texts are as stored (dates YYYY/MM/DD, times
// HH:MM); the engine trims and reads them.

#include "calc/engine/model.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace qelvan::calc {

struct PersonRow {
    int PersonId = 0;
    std::string Code;
    std::string FirstName;
    std::string LastName;
    std::string HireDate;
    std::string LeaveDate;
    std::optional<bool> IsActive; // NULL: the column's default, active
};

struct PunchRow {
    std::string IOSDATE;
    double IOMDATE = 0.0; // date-time value
    std::string IOTIME;
    bool IOUPDATET = false;
    int SETIOMODE = 0;
    int64_t Id = 0;
};

// IOSHIFTMASTER as stored.
struct ShiftRow {
    int ShiftNo = 0;
    int CalendarId = 0;
    bool IsLoopShift = false;
    bool IsHourShift = false;
    bool IsDayShift = false;
    std::string MinOvertime1, MinOvertime2, MinOvertime3;
    std::string MaxOvertime1, MaxOvertime2, MaxOvertime3;
    std::string BreakFrom, BreakTo;
    int PeriodMode = 0;
    std::string MaxLate, MaxSoon;
    int MaxLateMonth = 0;
    int MaxSoonMonth = 0;
    bool HasWorkDay = false;
    std::string WorkDay;
    int ForgetTime = 0;
    int IfGheybat = 0;
    std::string ThuBreakFrom, ThuBreakTo;
};

struct ShiftDetailRow {
    int DayKind = 0;
    std::string H_ENT1, H_EXT1, H_ENT2, H_EXT2;
};

// The times of a per-day shift assignment (only rows whose detail matches the
// day's kind in the assigned shift's calendar).
struct DayAssignmentRow {
    int32_t FDate = 0;
    std::string H_ENT1, H_EXT1, H_ENT2, H_EXT2;
};

struct CalendarDay {
    int DayKindId = 0;
    bool Holiday = false;
};

// The shift detail row that the rounding variant uses for a calendar month and day.
struct RoundingRow {
    bool CheckRound = false;
    std::string TimeInFrom, TimeInTo, TimeOutFrom, TimeOutTo, H_ENT1, H_EXT1;
};

struct LeaveRow {
    std::string FromDate, ToDate, FromH, ToH;
    std::string KindCode; // MORKHASIKINDNAMECODE
    std::string KindName;
    bool IsNesfeToTamam = false;
    std::string RozaneToSaati;
};

struct MissionRow {
    std::string FromDate, ToDate, FromH, ToH;
    std::string KindName;
};

struct LeaveKindRow {
    int IsMahdod = 0;
    int Unit = 0;
    int PermitTime = 0; // minutes
    bool TransferTime = false;
    std::string RozaneToSaati;
};

// A leave record of a tracked kind, for the opening balance.
struct BalanceLeaveRow {
    std::string FromDate, ToDate, FromH, ToH;
    bool IsHour = false;
};

struct OpeningBalanceInput {
    std::optional<LeaveKindRow> kind;
    std::vector<BalanceLeaveRow> records; // every record of the person and kind
};

// Everything loaded for one person.
struct PersonInput {
    PersonRow person;
    std::optional<ShiftRow> shift;
    std::vector<PunchRow> punches; // of the period
    std::unordered_map<int32_t, CalendarDay> calendar; // the shift's calendar, by FDate
    std::vector<ShiftDetailRow> shiftDetail; // in ROW_ID order
    std::vector<DayAssignmentRow> assignments; // in FDate, H_ENT1 order
    std::map<int, RoundingRow> rounding; // month * 100 + day
    std::vector<LeaveRow> leaves; // overlapping the period, by FromDate, FromH
    std::vector<MissionRow> missions; // the same
    std::array<OpeningBalanceInput, 3> balances; // leave kinds 1, 2, 3
    std::vector<TPersonRec::MonthDayBreak> breakWindows;
    std::optional<double> hurryZarib;
    std::optional<double> underTimeZarib;
};

struct Period {
    int32_t first = 0; // JalaliDayNumber, inclusive
    int32_t last = 0;
    std::string firstText; // the from-date as typed
    bool rounding = false;
    int32_t today = 0;
};

} // namespace qelvan::calc
