#pragma once

#include "calc/work_selection.h"
#include "reports/leave_report_data.h"
#include "reports/report_data.h"
#include "reports/report_dataset.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace qelvan::db {
class Database;
}

namespace qelvan::portal {

// A Jalali month and its days.
struct Month {
    int year = 0;
    int month = 0;
    calc::DayRange days;
    QString text() const; // YYYY/MM
    QString title() const; // the month's Persian name and the year
    Month previous() const;
    Month next() const;
};
inline constexpr const char* kWrongMonthMessage = "ماه را به صورت YYYY/MM وارد کنيد، مانند 1403/07";
// YYYY/MM (Persian digits allowed); an empty text is this month. Throws UserError.
Month ParseMonth(const QString& text);
Month MonthOf(int32_t dayNumber);

// One day of the result rows as the own-month page shows it: times of day as
// HH:MM, durations as hours and minutes, empty for none.
struct DayLine {
    QString date;
    QString weekday;
    QString shift;
    QString punches[6]; // In1, Out1, In2, Out2, In3, Out3
    QString working;
    QString overtime;
    QString delay;
    QString hurry;
    QString undertime;
    QString leave; // kind name and time
    QString mission;
    bool absent = false;
    bool holiday = false; // DayType not a working day
};

struct PunchLine {
    QString date;
    QString time;
    bool edited = false;
};

struct OwnMonth {
    Month month;
    QList<DayLine> days;
    reports::PersonSums sums;
    int absentDays = 0;
    QList<PunchLine> punches;
    QList<reports::LeaveRecordRow> leaves;
    QList<reports::LeaveRecordRow> missions;
    // The stored balance of entitled leave (Tbl_BaghiMorkhasi) for the month
    // or the latest month before it; none before the balances are computed.
    std::optional<long long> leaveBalance;
    QString balanceMonth;
    int minutesPerDay = 480;
};

// Everything of one employee's month, read with the employee's id only.
OwnMonth LoadOwnMonth(db::Database& db, int personId, const Month& month);

// The payroll slip of the month as PDF; UserError when there is none.
QByteArray SlipPdf(db::Database& db, int personId, const Month& month);

struct Device {
    int id = 0;
    QString name;
    QString model;
    int number = 0;
    QString address;
    QString lastPunch; // Jalali date and time, empty before the first download
    bool activeOnDay = false; // the last punch fell on the asked day
};
QList<Device> LoadDevices(db::Database& db, int32_t day);

struct Dashboard {
    QString date; // Jalali
    QList<reports::DayListRow> present;
    QList<reports::DayListRow> absent;
    QList<reports::DayListRow> late;
    QList<Device> devices;
    int activeDevices = 0;
};
Dashboard LoadDashboard(db::Database& db, int32_t day);

// A period and scope typed on a report form: dates as the desktop reads them,
// a group chosen by id, or one employee by personnel code. Throws UserError.
calc::WorkSelection ReadSelection(db::Database& db, const QString& from, const QString& to,
    const QString& groupId, const QString& personnelCode);

struct Group {
    int id = 0;
    QString name;
};
QList<Group> LoadGroups(db::Database& db);

// The dataset of a catalogue report over the selection (the per-person
// totals: IOSUMPersonKarkard; the punches: IOPersonTraffic).
reports::Dataset LoadReportDataset(
    db::Database& db, const char* report, const char* dataset, const calc::WorkSelection& selection);

QString OrganisationName(db::Database& db);

} // namespace qelvan::portal
