#pragma once

#include <QHash>
#include <QString>

#include <vector>

namespace qelvan::db {
class Database;
}

namespace qelvan::punches {

// A shift's times on a calendar day, and its break window.
struct ShiftDay {
    QString H_ENT1, H_EXT1, H_ENT2, H_EXT2;
    QString DIN_FROM, DIN_TO;
};

// The employees' shifts by calendar month and day, read once: through an
// employee's shift assignments (in the order they were made), the shift's
// calendar gives the day kind of that month and day and the shift's detail
// the times of that kind. The year is not used.
class ShiftLookup {
public:
    explicit ShiftLookup(db::Database& db);

    // The first row found; nullptr when there is none.
    const ShiftDay* find(int personId, int month, int day) const;
    // Month and day from a Jalali date text (characters 6-7 and the last two).
    const ShiftDay* find(int personId, const QString& jalaliDate) const;

private:
    QHash<int, std::vector<int>> shiftsOfPerson_;
    QHash<qint64, ShiftDay> days_; // shift * 10000 + month * 100 + day
};

// Start and end of the period that holds the time: the second period when
// the shift has one and the time lies in it, else the first; "00:00" both
// without a shift row.
std::pair<QString, QString> ShiftPeriod(const ShiftDay* shift, const QString& time);

// Whole minutes of [from, to] inside the shift's break window; 0 without a
// break or overlap.
int BreakMinutes(const ShiftDay* shift, const QString& from, const QString& to);

} // namespace qelvan::punches
