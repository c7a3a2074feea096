#pragma once

#include "calc/work_selection.h"

#include <QHash>
#include <QList>
#include <QString>

#include <array>

namespace qelvan::db {
class Database;
}

namespace qelvan::reports {

// The fixed leave kinds the totals name, and the fixed mission kinds.
inline constexpr int kEntitledLeave = 1; // "استحقاقي"
inline constexpr int kSickLeave = 2; // "استعلاجي"
inline constexpr int kUnpaidLeave = 3; // "بدون حقوق"
inline constexpr int kInCityMission = 1; // "داخل شهر"
inline constexpr int kOutOfCityMission = 2; // "خارج از شهر"

// The two summaries count a day of leave as this many minutes, whatever the
// organisation's day length.
inline constexpr int kSummaryDayMinutes = 480;

// Minutes as hours, a colon and minutes, without leading zeros: 125 is
// "2:5", 0 is "0:0".
QString HourMinuteText(long long minutes);

// Minutes split into working days of the given length, hours and minutes.
struct WorkDaySplit {
    long long days = 0;
    long long hours = 0;
    long long minutes = 0;
};
WorkDaySplit SplitWorkDays(long long minutes, int minutesPerDay);

// "3 روز و 2 ساعت و 5 دقيقه.": whole days plus the hourly minutes split by
// the day length; a part that is zero is left out.
QString CombinedLeaveText(long long days, long long hourlyMinutes, int minutesPerDay);

enum class RecordTable { Leave, Mission };

// One leave or mission record with its person.
struct LeaveRecordRow {
    int recordId = 0;
    int personId = 0;
    QString personCode;
    QString firstName;
    QString lastName;
    int kindId = 0;
    QString kindName;
    QString fromDate; // Jalali text
    QString toDate;
    QString fromTime; // HH:MM text
    QString toTime;
    bool hourly = false;
    int kasr = 0; // leave only
    QString remarks;
    int days = 0; // inclusive day count of a daily record; 0 for an hourly one
    long long minutes = 0; // of an hourly record, kasr deducted for leave; 0 for a daily one
    QString typeText() const; // "ساعتي" or "روزانه"
};

// The day count of a daily record and the minutes of an hourly one (a
// leave's kasr deducted; missions have none).
int InclusiveDays(const QString& fromDate, const QString& toDate);
long long HourlyMinutes(const QString& fromTime, const QString& toTime, int kasr);

enum class RecordOrder { ByCode, ByPerson };

// The records lying wholly inside the days (from-date on or after the first,
// to-date on or before the last, as Jalali texts) of persons still employed,
// restricted to the scope's person or group (by the person's group column).
QList<LeaveRecordRow> LoadRecords(db::Database& db, RecordTable table, const calc::DayRange& days,
    const calc::PersonScope& scope, RecordOrder order);

// A person's totals of the records: days of daily and minutes of hourly ones,
// per fixed kind (index 0 = kind 1).
struct KindTotals {
    std::array<long long, 3> days{};
    std::array<long long, 3> minutes{};
};
KindTotals TotalsByKind(const QList<LeaveRecordRow>& records, int personId);
// The same for every person of the records, in one pass.
QHash<int, KindTotals> TotalsByPerson(const QList<LeaveRecordRow>& records);

// One person's use of one leave kind over a range.
struct PersonKindUse {
    int personId = 0;
    QString personCode;
    QString firstName;
    QString lastName;
    int kindId = 0;
    QString kindName;
    long long days = 0;
    long long minutes = 0;
};

// Every person still employed and leave kind with records wholly inside the
// days, by personnel code.
QList<PersonKindUse> LoadCompleteLeave(db::Database& db, const calc::DayRange& days);

// A leave kind's allowance: permitTime minutes, per month (unit 1) or per
// year (otherwise).
struct LeaveKind {
    int id = 0;
    QString name;
    long long permitTime = 0;
    int unit = 0;
    bool monthly() const { return unit == 1; }
};

struct MonthUse {
    long long days = 0;
    long long minutes = 0;
    long long used() const { return minutes + kSummaryDayMinutes * days; }
};

// One block of the yearly summary: a person and a leave kind, the use of each
// month of the year, each day of a daily leave counted in the month it falls
// in, an hourly leave in its from-date's month.
struct YearlyLeaveRow {
    int personId = 0;
    QString personCode;
    QString firstName;
    QString lastName;
    LeaveKind kind;
    std::array<MonthUse, 12> months{};
    long long usedInYear() const;
    // The allowance left after month k (0-based) for a monthly kind, else
    // "سالانه".
    QString monthRemainderText(int month) const;
    // The allowance left over the year for a yearly kind, else "ماهانه".
    QString yearRemainderText() const;
};

// Every person still employed against every leave kind, by person.
QList<YearlyLeaveRow> LoadYearlyLeave(db::Database& db, int year);

// Minutes as the monthly summary shows them: days of 480 minutes and
// "h:m" of what is left, truncating toward zero (negative parts stay
// negative).
struct DaysAndClock {
    long long days = 0;
    QString clock;
};
DaysAndClock SummaryDaysAndClock(long long minutes);

struct MonthlyLeaveRow {
    int personId = 0;
    QString personCode;
    QString firstName;
    QString lastName;
    LeaveKind kind;
    MonthUse month; // use in the chosen month
    long long usedInYear = 0; // minutes, days counted as 480
    QString monthlyCeilingText() const; // permitTime for a monthly kind, else blank
    QString yearlyCeilingText() const; // permitTime for a yearly kind, else blank
    long long monthRemainder() const;
    long long yearRemainder() const;
};

QList<MonthlyLeaveRow> LoadMonthlyLeave(db::Database& db, int year, int month);

// The month's stored leave balances of the persons marked active.
struct BalanceRow {
    int personId = 0;
    QString personCode;
    QString firstName;
    QString lastName;
    QString hireDate;
    long long remaining = 0; // Baghimandeh, minutes
    QString statusText() const; // "بستانکار", "بدهکار" or blank
};
// yearMonth is YYYY/MM.
QList<BalanceRow> LoadLeaveBalances(db::Database& db, const QString& yearMonth);

struct SettlementRow {
    int personId = 0;
    QString personCode;
    QString firstName;
    QString lastName;
    QString yearMonth;
    long long minutes = 0;
    QString savedOn;
};
QList<SettlementRow> LoadSettlements(db::Database& db);

} // namespace qelvan::reports
