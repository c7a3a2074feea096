/*
 * Loads and saves an employee's punches, leaves and missions one day at a time over a range of day
 * numbers. LoadEditDays makes one EditDay per day and fills its six times from the calculated
 * report, or from raw punches on days not yet calculated, then marks the leave and mission records
 * that cover each day. SaveEditDays writes back only the days marked as changed, rewriting their
 * punches and one-day leave and mission records in one transaction. A zero or empty time means no
 * punch.
 */
#include "punches/daily_edit.h"

#include "calendar/jalali_day_number.h"
#include "calendar/persian_names.h"
#include "core/clock_time.h"
#include "core/user_error.h"
#include "db/database.h"
#include "masterdata/leave_records.h"

#include <QSqlQuery>

#include <cmath>

namespace qelvan::punches {

namespace {

std::optional<int> minutesOf(const QString& time)
{
    // An empty field, or a bare ":" from an empty time box, counts as no time rather than a wrong
    // one.
    if (time.trimmed().isEmpty() || time.trimmed() == ":")
        return std::nullopt;
    const auto t = ReadTimeStrict(time.toStdString());
    if (!t)
        return std::nullopt;
    return static_cast<int>(*t / kMinute);
}

// A time of day kept as a date-time value on the zero date.
QString storedTime(const db::Database& db, const QVariant& value)
{
    if (value.isNull())
        return {};
    // The fraction of the day times 1440 gives the minutes: 0.5 gives 720. The % 1440 turns a
    // value that rounds up to the next midnight into 0, and midnight is shown empty like NULL.
    const double days = db.dateTimeValue(value);
    const int minutes = static_cast<int>(std::llround((days - std::floor(days)) * 1440)) % 1440;
    return minutes == 0 ? QString() : QString::fromStdString(TimeText(minutes * kMinute));
}

QString personCode(db::Database& db, int personId)
{
    QSqlQuery q = db.prepare("SELECT PERSONELSCODE FROM IOPERSONELS WHERE PERSONELSID = ?");
    q.addBindValue(personId);
    db::Database::run(q);
    // A missing employee stops both loading and saving with UserError.
    if (!q.next())
        throw UserError(masterdata::kNoPersonMessage);
    return q.value(0).toString();
}

// One leave or mission record: its kind, the day numbers it spans and its start and end hours as
// shown.
struct Covering {
    int kind;
    int32_t first, last;
    QString from, to;
};

// The records of the employee that touch the period, in the order they were made.
std::vector<Covering> coverings(db::Database& db, const masterdata::AbsenceKind& kind, int personId,
    const QString& from, const QString& to)
{
    // Table and kind column come from the AbsenceKind, not from binding; a NULL end date makes the
    // record a one-day record, and a record is kept when it overlaps the period at all.
    QSqlQuery q
        = db.prepare(QString("SELECT %1, MAMORYATFROMDATE, COALESCE(MAMORYATTODATE, MAMORYATFROMDATE), "
                             "MAMORYATFROMH, MAMORYATTOH FROM %2 WHERE PERSONELSID = ? AND "
                             "MAMORYATFROMDATE <= ? AND COALESCE(MAMORYATTODATE, MAMORYATFROMDATE) >= ? "
                             "ORDER BY MAMORYATID")
                         .arg(kind.kindColumn, kind.table));
    q.addBindValue(personId);
    q.addBindValue(to);
    q.addBindValue(from);
    db::Database::run(q);
    std::vector<Covering> found;
    while (q.next()) {
        const auto first = TryJalaliToDayNumber(q.value(1).toString().toStdString());
        const auto last = TryJalaliToDayNumber(q.value(2).toString().toStdString());
        // Rows whose dates cannot be read are skipped.
        if (first && last)
            found.push_back({q.value(0).toInt(), *first, *last, ShownTime(q.value(3).toString()),
                ShownTime(q.value(4).toString())});
    }
    return found;
}

const Covering* coveringDay(const std::vector<Covering>& records, int32_t day)
{
    // When records overlap, the first in MAMORYATID order wins.
    for (const Covering& c : records)
        if (c.first <= day && day <= c.last)
            return &c;
    return nullptr;
}

// Replaces the day's one-day record of the loaded kind by one of the chosen kind.
void replaceRecord(db::Database& db, const masterdata::AbsenceKind& kind, int personId, const EditDay& d,
    int chosen, int loaded, const QString& from, const QString& to)
{
    // Only a one-day record of the loaded kind on this date is deleted; a record that spans
    // several days is left as it is.
    QSqlQuery remove = db.prepare(QString("DELETE FROM %1 WHERE PERSONELSID = ? AND MAMORYATFROMDATE = ? AND "
                                          "MAMORYATTODATE = ? AND %2 = ?")
                                      .arg(kind.table, kind.kindColumn));
    remove.addBindValue(personId);
    remove.addBindValue(d.date);
    remove.addBindValue(d.date);
    remove.addBindValue(loaded);
    db::Database::run(remove);
    // Kind 0 means the day's record was cleared, so nothing is written back.
    if (chosen == 0)
        return;
    // Either time nonzero makes an hourly record: "08:00" to "" gives IsHour 1, two empty times
    // give a whole day stored as 00:00 to 00:00.
    const bool hourly = minutesOf(from).value_or(0) != 0 || minutesOf(to).value_or(0) != 0;
    services::Record r{{"PERSONELSID", personId}, {kind.kindColumn, chosen}, {"MAMORYATFROMDATE", d.date},
        {"MAMORYATTODATE", d.date}, {"MAMORYATFROMH", from.trimmed().isEmpty() ? "00:00" : from},
        {"MAMORYATTOH", to.trimmed().isEmpty() ? "00:00" : to}, {"IsHour", hourly ? 1 : 0}};
    masterdata::AbsenceRecordService service(db, kind);
    service.save(r, true);
}

} // namespace

QString ShownTime(const QString& time)
{
    const auto m = minutesOf(time);
    // An unreadable or zero time shows as empty; any other is rewritten in TimeText's form.
    return !m || *m == 0 ? QString() : QString::fromStdString(TimeText(*m * kMinute));
}

std::vector<EditDay> LoadEditDays(db::Database& db, int personId, int32_t first, int32_t last)
{
    std::vector<EditDay> days;
    // An empty range returns no days, which also keeps front() and back() below from reading an
    // empty vector.
    if (last < first)
        return days;
    // Every day of the period, so that a forgotten punch can be typed on a
    // day with none.
    for (int32_t day = first; day <= last; ++day) {
        EditDay d;
        d.day = day;
        d.date = QString::fromStdString(DayNumberToJalali(day));
        d.weekday = QString::fromUtf8(PersianWeekdayName(JalaliWeekday(day)).data());
        days.push_back(d);
    }
    // A calculated day shows its pairs as the calculation made them.
    std::vector<bool> calculated(days.size(), false);
    // MDate is compared as date-times over the half-open range from the first day up to the day
    // after the last.
    QSqlQuery q = db.prepare("SELECT MDate, Date, Day, In1, Out1, In2, Out2, In3, Out3 FROM IOFILEREPORT "
                             "WHERE PersonID = ? AND MDate >= ? AND MDate < ? ORDER BY MDate");
    q.addBindValue(personId);
    q.addBindValue(db.dateTimeParam(DayNumberToDateTime(first)));
    q.addBindValue(db.dateTimeParam(DayNumberToDateTime(last + 1)));
    db::Database::run(q);
    while (q.next()) {
        const auto day = static_cast<int32_t>(std::floor(DateTimeToDayNumber(db.dateTimeValue(q.value(0)))));
        if (day < first || day > last)
            continue;
        const auto at = static_cast<size_t>(day - first);
        EditDay& d = days[at];
        // The report's day name replaces the computed weekday only when it is present.
        if (!q.value(2).toString().trimmed().isEmpty())
            d.weekday = q.value(2).toString();
        // In1, Out1 to In3, Out3 fill slots 0 to 5, so even slots are entries and odd slots exits.
        for (int i = 0; i < 6; ++i)
            d.times[static_cast<size_t>(i)] = storedTime(db, q.value(3 + i));
        calculated[at] = true;
    }
    // A day not calculated yet shows its stored punches in the order of
    // their times.
    QSqlQuery p = db.prepare("SELECT IOSDATE, IOTIME FROM IOFILERECORD WHERE CARDNO = ? AND IOSDATE >= ? "
                             "AND IOSDATE <= ? ORDER BY IOSDATE, IOTIME");
    p.addBindValue(personCode(db, personId));
    p.addBindValue(days.front().date);
    p.addBindValue(days.back().date);
    db::Database::run(p);
    std::vector<int> counts(days.size(), 0);
    while (p.next()) {
        const auto day = TryJalaliToDayNumber(p.value(0).toString().toStdString());
        const auto minutes = minutesOf(p.value(1).toString());
        if (!day || *day < first || *day > last || !minutes)
            continue;
        const auto at = static_cast<size_t>(*day - first);
        if (calculated[at])
            continue;
        int& count = counts[at];
        // Only six punches fit; a seventh sets morePunches, which makes SaveEditDays refuse to
        // rewrite that day rather than lose punches.
        if (count < 6)
            days[at].times[static_cast<size_t>(count)] = QString::fromStdString(TimeText(*minutes * kMinute));
        else
            days[at].morePunches = true;
        ++count;
    }
    const QString from = QString::fromStdString(DayNumberToJalali(first));
    const QString to = QString::fromStdString(DayNumberToJalali(last));
    const auto leaves = coverings(db, masterdata::LeaveRecords(), personId, from, to);
    const auto missions = coverings(db, masterdata::MissionRecords(), personId, from, to);
    for (EditDay& d : days) {
        if (const Covering* c = coveringDay(leaves, d.day)) {
            // The loaded kind is kept apart, so saving can delete the record that the new choice
            // replaces.
            d.leaveKind = d.loadedLeaveKind = c->kind;
            d.leaveFrom = c->from;
            d.leaveTo = c->to;
        }
        if (const Covering* c = coveringDay(missions, d.day)) {
            d.missionKind = d.loadedMissionKind = c->kind;
            d.missionFrom = c->from;
            d.missionTo = c->to;
        }
    }
    return days;
}

void SaveEditDays(db::Database& db, int personId, const std::vector<EditDay>& days)
{
    db::Transaction tx(db);
    const QString code = personCode(db, personId);
    for (const EditDay& d : days) {
        // Unchanged days are skipped, so their stored punches and records are never touched.
        if (!d.timesChanged && !d.leaveChanged && !d.missionChanged)
            continue;
        try {
            if (d.timesChanged) {
                if (d.morePunches)
                    throw UserError(kMorePunchesMessage);
                // All of the day's punches for the card go before the typed ones are inserted.
                QSqlQuery remove = db.prepare("DELETE FROM IOFILERECORD WHERE CARDNO = ? AND IOSDATE = ?");
                remove.addBindValue(code);
                remove.addBindValue(d.date);
                db::Database::run(remove);
                QSqlQuery insert = db.prepare("INSERT INTO IOFILERECORD (CARDNO, SETIOMODE, IOSDATE, IOTIME, "
                                              "IOMDATE, IOUPDATET) VALUES (?, 0, ?, ?, ?, 1)");
                // Entries first, then exits, as the punches were always written.
                for (int i : {0, 2, 4, 1, 3, 5}) {
                    const QString& text = d.times[static_cast<size_t>(i)];
                    const auto minutes = minutesOf(text);
                    // A time that is filled in but cannot be read stops the save; an empty field
                    // or ":" is skipped.
                    if (!minutes && !text.trimmed().isEmpty() && text.trimmed() != ":")
                        throw UserError(masterdata::kWrongTimeMessage, text.toStdString());
                    // Zero minutes is skipped too, so 00:00 cannot be stored as a punch.
                    if (!minutes || *minutes == 0)
                        continue;
                    insert.addBindValue(code);
                    insert.addBindValue(d.date);
                    insert.addBindValue(QString::fromStdString(TimeText(*minutes * kMinute)));
                    // IOMDATE is the day plus the time as a fraction of a day: 07:30 is 450
                    // minutes, so the day + 0.3125.
                    insert.addBindValue(db.dateTimeParam(DayNumberToDateTime(d.day) + *minutes / 1440.0));
                    db::Database::run(insert);
                }
            }
            if (d.leaveChanged)
                replaceRecord(db, masterdata::LeaveRecords(), personId, d, d.leaveKind, d.loadedLeaveKind,
                    d.leaveFrom, d.leaveTo);
            if (d.missionChanged)
                replaceRecord(db, masterdata::MissionRecords(), personId, d, d.missionKind,
                    d.loadedMissionKind, d.missionFrom, d.missionTo);
        } catch (const UserError& e) {
            // The error is thrown again with the day's date, a space and its old detail as the new
            // detail, so the user sees which day failed.
            throw UserError(e.message(),
                (d.date + (e.detail().empty() ? QString() : " " + QString::fromStdString(e.detail())))
                    .toStdString());
        }
    }
    // Reached only after every changed day was written; an error on any day throws before this
    // commit.
    tx.commit();
}

} // namespace qelvan::punches
