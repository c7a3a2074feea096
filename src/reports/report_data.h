#pragma once

#include "calc/work_selection.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace qelvan::db {
class Database;
}

namespace qelvan::reports {

// How minute totals and times of day read in reports, exports and text
// messages alike.
// 0 is empty; otherwise hours (two digits at least, right-aligned in four
// characters), a colon and two-digit minutes: 307 is "  05:07".
QString MinuteSumText(long long minutes);
// As MinuteSumText, but 0 is "00:00".
QString BalanceText(long long minutes);
// A stored time of day (days since 1899-12-30): the zero value is empty,
// any other its time as HH:mm.
QString TimeOfDayText(double days);

// One person's totals over the selected days (the per-person totals every
// summary report reads). Minutes unless said otherwise.
struct PersonTotals {
    int personId = 0;
    QString cardNo;
    QString fullName;
    long long sumOverTime = 0;
    long long sumUnderTime = 0;
    long long sumMorakhasi = 0;
    long long sumMamoryat = 0;
    long long sumWorking = 0;
    long long sumOverTimeFirst = 0;
    long long sumOverTimeLast = 0;
    long long sumOverTimeHoliday = 0;
    long long sumDelay = 0;
    long long sumHurry = 0;
    int sumHozorDay = 0; // days present
    int sumGhayeb = 0; // days absent
    // The mean entry time over the days with an entry; none without one.
    std::optional<int> avgIn1;
    int sumKarkard = 0; // days of the period less days absent
};

// The totals of every person of the selection with result rows in its days,
// ordered by card number.
QList<PersonTotals> LoadPersonTotals(db::Database& db, const calc::WorkSelection& selection);

// One person's totals for a report that walks the daily rows.
struct PersonSums {
    long long sumOverTime = 0;
    long long sumUnderTime = 0;
    long long sumMorakhasi = 0;
    long long sumMorakhasiHour = 0;
    long long sumMorakhasiDay = 0;
    long long sumMamoryat = 0;
    long long sumMamoryatHour = 0;
    long long sumMamoryatDay = 0;
    long long sumWorking = 0;
    long long sumHozor = 0;
    long long sumOverTimeFirst = 0;
    long long sumOverTimeLast = 0;
    long long sumOverTimeHoliday = 0;
    long long sumDelay = 0;
    long long sumHurry = 0;
    // Net overtime and net shortfall: at most one is not zero.
    long long tahatorEzefekar = 0;
    long long tahatorKasr = 0;
};

PersonSums LoadPersonSums(db::Database& db, int personId, const calc::DayRange& days);

// The single-day lists (present, absent, late) look at the period's first
// day only, whatever its length.
enum class DayList { Present, Absent, Late };

struct DayListRow {
    int personId = 0;
    QString cardNo;
    QString fullName;
    QString date;
    QString day;
    double in1 = 0; // stored time of day
    QString flag;
};

QList<DayListRow> LoadDayList(db::Database& db, const calc::WorkSelection& selection, DayList list);

// The shift each person worked under on a day: the single-day assignment of
// that day when there is one, else the person's first static shift; the
// calculation stores no shift name in the result rows.
class DayShiftNames {
public:
    DayShiftNames(db::Database& db, const calc::DayRange& days);
    // Empty when the person has no shift.
    QString of(int personId, int32_t day) const;

private:
    QHash<int, QString> staticShift_; // by person
    QHash<qint64, QString> dayShift_; // person * 2^32 + day
};

// The status column of the presence status report, from a day's type, its
// stored leave time and its weekday (the platform's number, 1 = Sunday ...
// 7 = Saturday; 0 when unknown): a later rule overrides an earlier.
QString PresenceStatusText(int dayType, double morakhasi, int platformWeekday);

struct PresenceRow {
    int personId = 0;
    QString branchCode; // PERSONELSTEL
    QString nationalCode;
    QString cardNo;
    QString name; // first name, a space, last name
    QString date;
    QString day;
    double in1 = 0;
    double out1 = 0;
    double in2 = 0;
    double out2 = 0;
    double morakhasi = 0;
    double working = 0;
    QString status;
};

// Result rows of the period (by their Jalali date text) with the employee's
// details, for the scope's person or group (a group's members whether or not
// they still work there), in card and date order.
QList<PresenceRow> LoadPresenceStatus(db::Database& db, const calc::WorkSelection& selection);

} // namespace qelvan::reports
