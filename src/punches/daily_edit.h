#pragma once

#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace qelvan::db {
class Database;
}

namespace qelvan::punches {

inline constexpr const char* kMorePunchesMessage
    = "اين روز بيش از شش تردد دارد؛ ترددهاي آن را در پنجره «ثبت ورود / خروج» اصلاح کنيد";

// One day of an employee as the daily editing grid holds it.
// Times are HH:MM; a time that is empty (or 00:00) is no punch.
struct EditDay {
    int32_t day = 0; // JalaliDayNumber
    QString date; // Jalali YYYY/MM/DD
    QString weekday;
    std::array<QString, 6> times; // In1, Out1, In2, Out2, In3, Out3

    int leaveKind = 0; // 0: none
    QString leaveFrom, leaveTo;
    int missionKind = 0;
    QString missionFrom, missionTo;
    // As loaded: the one-day record of this kind is what a change replaces.
    int loadedLeaveKind = 0;
    int loadedMissionKind = 0;

    // Not calculated and more than six punches stored: the times are not
    // edited here, where saving would drop the seventh.
    bool morePunches = false;
    bool timesChanged = false;
    bool leaveChanged = false;
    bool missionChanged = false;
};

inline constexpr const char* kTimeColumns[6] = {"In1", "Out1", "In2", "Out2", "In3", "Out3"};

// "00:00" and what does not read as a time are shown blank.
QString ShownTime(const QString& time);

// Every day of first..last: the times of its result row when the day is
// calculated, else its stored punches in time order; with the leave and
// mission record covering each day.
std::vector<EditDay> LoadEditDays(db::Database& db, int personId, int32_t first, int32_t last);

// Writes the changed days in one transaction: a day whose times changed gets
// exactly its typed punches (marked edited, IOUPDATET 1) in place of all its
// punches; a changed leave or mission replaces the one-day record of the
// loaded kind with one of the chosen kind, through the checks of leave and
// mission records. Any refusal or failure keeps nothing; the UserError
// names the day in its detail. The caller recalculates the employee.
void SaveEditDays(db::Database& db, int personId, const std::vector<EditDay>& days);

} // namespace qelvan::punches
