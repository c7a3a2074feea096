/*
 * Loads every person's shift assignments once, and each shift's entry and exit times and break for
 * every calendar day, so lookups need no further queries. find takes a person and a date and tries
 * the person's shifts in order. ShiftPeriod chooses which of the day's two periods a time falls
 * in. BreakMinutes measures how much of a span falls in the break.
 */
#include "punches/shift_lookup.h"

#include "core/clock_time.h"
#include "db/database.h"

#include <QSqlQuery>

namespace qelvan::punches {

namespace {

// For example, shift 3, month 7, day 15 gives 30715. The key stays unique while month and day are
// below 100.
qint64 key(int shift, int month, int day)
{
    return static_cast<qint64>(shift) * 10000 + month * 100 + day;
}

// NULL becomes an empty string, so the size checks below treat it as missing.
QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace

ShiftLookup::ShiftLookup(db::Database& db)
{
    QSqlQuery assignments
        = db.prepare("SELECT PERSONELSID, SHIFT_NO FROM IOSHIFPERSONEL ORDER BY PERSONELSID, SHIFPERSONELID");
    db::Database::run(assignments);
    // A person's shifts are kept in SHIFPERSONELID order, which is the order find tries them in.
    while (assignments.next())
        shiftsOfPerson_[assignments.value(0).toInt()].push_back(assignments.value(1).toInt());

    QSqlQuery q = db.prepare(
        "SELECT SM.SHIFT_NO, CD.CALENDERDETAILMONTH, CD.CALENDERDETAILIDAY, SD.H_ENT1, SD.H_EXT1, SD.H_ENT2, "
        "SD.H_EXT2, SM.DIN_FROM, SM.DIN_TO FROM IOSHIFTMASTER SM "
        "INNER JOIN IOCALENDERDETAIL CD ON CD.CALENDERMASTERID = SM.calenderMasterID "
        "INNER JOIN IOSHIFTDETAIL SD ON SD.SHIFT_NO = SM.SHIFT_NO AND SD.DAY_KIND = "
        "CD.CALENDERDETAILIDAYTYPE "
        "ORDER BY SM.SHIFT_NO, CD.CALENDERDETAILMONTH, CD.CALENDERDETAILIDAY, SD.ROW_ID");
    db::Database::run(q);
    while (q.next()) {
        const qint64 k = key(q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt());
        // Only the first row for each shift and day is kept, which is the lowest ROW_ID given the
        // ordering.
        if (!days_.contains(k))
            days_.insert(k,
                ShiftDay{text(q.value(3)), text(q.value(4)), text(q.value(5)), text(q.value(6)),
                    text(q.value(7)), text(q.value(8))});
    }
}

const ShiftDay* ShiftLookup::find(int personId, int month, int day) const
{
    const auto shifts = shiftsOfPerson_.constFind(personId);
    if (shifts == shiftsOfPerson_.constEnd())
        return nullptr;
    // The first assigned shift that defines this day is the one returned.
    for (int shift : *shifts) {
        const auto found = days_.constFind(key(shift, month, day));
        if (found != days_.constEnd())
            return &*found;
    }
    return nullptr;
}

const ShiftDay* ShiftLookup::find(int personId, const QString& date) const
{
    // Month is read at positions 5–6 and day from the last two characters. Shorter text has no
    // shift.
    if (date.size() < 10)
        return nullptr;
    return find(personId, date.mid(5, 2).toInt(), date.right(2).toInt());
}

std::pair<QString, QString> ShiftPeriod(const ShiftDay* shift, const QString& time)
{
    if (!shift)
        return {"00:00", "00:00"};
    // If H_ENT2 is shorter than two characters, the day has only one period.
    if (shift->H_ENT2.trimmed().size() < 2)
        return {shift->H_ENT1.trimmed(), shift->H_EXT1.trimmed()};
    const QString t = time.trimmed();
    // Times are compared as text, inclusive of both ends. A time outside the second period falls
    // back to the first.
    if (t >= shift->H_ENT2.trimmed() && t <= shift->H_EXT2.trimmed())
        return {shift->H_ENT2.trimmed(), shift->H_EXT2.trimmed()};
    return {shift->H_ENT1.trimmed(), shift->H_EXT1.trimmed()};
}

int BreakMinutes(const ShiftDay* shift, const QString& from, const QString& to)
{
    // With no shift or no break start, nothing is deducted.
    if (!shift || shift->DIN_FROM.trimmed().isEmpty())
        return 0;
    return OverlapMinutes(ReadTimeLenient(from.toStdString()), ReadTimeLenient(to.toStdString()),
        ReadTimeLenient(shift->DIN_FROM.toStdString()), ReadTimeLenient(shift->DIN_TO.toStdString()));
}

} // namespace qelvan::punches
