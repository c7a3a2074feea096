/*
 * Reads the attendance result table IOFILEREPORT and the shift tables into plain row structs for
 * reports, and formats minute counts and stored times of day as report text. Each loader builds
 * its WHERE text and a matching QVariantList side by side. The day bounds go in first, then any
 * parameters the selection's person condition appends, so the bind order follows the placeholder
 * order. Rows the SQL condition lets through are still checked against selection.persons.includes,
 * except in LoadPresenceStatus. Sums come from sumOf, which turns a column into minutes through
 * the database dialect and reads 0 when no row matches.
 */
#include "reports/report_data.h"

#include "calendar/date_time_value.h"
#include "db/database.h"

#include <QSqlQuery>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace qelvan::reports {

namespace {

// The result rows of day d have MDate in [d, d + 1).
constexpr int kThursday = 5; // PlatformWeekday: 1 = Sunday
// Half-open range bound by dayBounds: the upper bound is the day after the last, so any time on
// the last day still counts.
constexpr const char* kInDays = "MDate >= ? AND MDate < ?";

// The two bind values for kInDays, the first date and then the day after the last: a period of
// days 10 to 12 binds 10 and 13.
QVariantList dayBounds(db::Database& db, const calc::DayRange& days)
{
    return {db.dateTimeParam(days.firstDate()), db.dateTimeParam(days.lastDate() + 1)};
}

// SQL text for a column's total in minutes; with `when`, only rows meeting that condition add to
// it. COALESCE makes an empty group read 0 rather than NULL.
QString sumOf(db::Database& db, const QString& column, const QString& when = {})
{
    const QString minutes = db.dialect().minutesOf(column);
    if (when.isEmpty())
        return "COALESCE(SUM(" + minutes + "), 0)";
    return "COALESCE(SUM(CASE WHEN " + when + " THEN " + minutes + " ELSE 0 END), 0)";
}

} // namespace

QString MinuteSumText(long long minutes)
{
    // "%4.2d:%2.2d" of (m / 60, m % 60), truncating.
    return minutes == 0 ? QString() : QString::asprintf("%4.2lld:%2.2lld", minutes / 60, minutes % 60);
}

QString BalanceText(long long minutes)
{
    return minutes == 0 ? QString("00:00") : MinuteSumText(minutes);
}

QString TimeOfDayText(double days)
{
    if (days == 0)
        return {};
    // Only the fraction of the day counts, so 1.5 and 0.5 both read 12:00; a whole nonzero value
    // such as 1.0 reads 00:00, not empty.
    const double fraction = days - std::floor(days);
    // Whole minutes, the seconds dropped; a hair below the minute counts up.
    const int minutes = static_cast<int>(fraction * 1440 + 1e-6) % 1440;
    // The % 1440 above turns a fraction that rounds up to a full day into 00:00, so QTime never
    // gets hour 24.
    return QTime(minutes / 60, minutes % 60).toString("HH:mm");
}

QList<PersonTotals> LoadPersonTotals(db::Database& db, const calc::WorkSelection& selection)
{
    QList<PersonTotals> rows;
    // The day bounds come first in values; condition() appends the person parameters after them,
    // matching the placeholders' order in `where`.
    QVariantList values = dayBounds(db, selection.days);
    QString where = kInDays;
    const QString persons = selection.persons.condition("PersonID", values);
    if (!persons.isEmpty())
        where += " AND " + persons;
    const QString in1 = db.dialect().minutesOf("In1");
    // Column layout: 0-2 identity, 3-12 the ten minute sums in the order of the sums array below,
    // 13 present days, 14 absent days, 15 total entry minutes, 16 the count of days with an entry;
    // the SELECT and the array must change together.
    QSqlQuery q = db.prepare("SELECT PersonID, CardNo, FullName, " + sumOf(db, "OverTimeAll") + ", "
        + sumOf(db, "UnderTimeAll") + ", " + sumOf(db, "Morakhasi") + ", " + sumOf(db, "Mamoryat") + ", "
        + sumOf(db, "Working") + ", " + sumOf(db, "OverTimeFirst") + ", " + sumOf(db, "OverTimeLast") + ", "
        + sumOf(db, "OverTimeHoliday") + ", " + sumOf(db, "Delay") + ", " + sumOf(db, "Hurry")
        + ", COALESCE(SUM(IsKarkard), 0), COALESCE(SUM(IsGhayeb), 0), " + sumOf(db, "In1", in1 + " > 0")
        + ", SUM(CASE WHEN " + in1 + " > 0 THEN 1 ELSE 0 END) FROM IOFILEREPORT WHERE " + where
        + " GROUP BY PersonID, CardNo, FullName ORDER BY CardNo, PersonID");
    for (const QVariant& v : values)
        q.addBindValue(v);
    db::Database::run(q);
    // Days in the period, counted inclusively: days 1 to 30 give 30.
    const int days = selection.days.last - selection.days.first + 1;
    while (q.next()) {
        PersonTotals t;
        t.personId = q.value(0).toInt();
        // The SQL condition may not narrow to the whole selection, so each group is checked again
        // here and skipped when outside it.
        if (!selection.persons.includes(t.personId))
            continue;
        t.cardNo = q.value(1).toString();
        t.fullName = q.value(2).toString();
        long long* sums[] = {&t.sumOverTime, &t.sumUnderTime, &t.sumMorakhasi, &t.sumMamoryat, &t.sumWorking,
            &t.sumOverTimeFirst, &t.sumOverTimeLast, &t.sumOverTimeHoliday, &t.sumDelay, &t.sumHurry};
        int column = 3;
        for (long long* s : sums)
            *s = q.value(column++).toLongLong();
        t.sumHozorDay = q.value(13).toInt();
        t.sumGhayeb = q.value(14).toInt();
        // Averaged over the days with an entry: over every day of the period
        // a person who came at 08:00 on half of them "arrives at 04:00".
        const long long entries = q.value(16).toLongLong();
        // Integer division truncates: entries of 480 and 491 minutes average to 485; with no entry
        // avgIn1 stays empty.
        if (entries > 0)
            t.avgIn1 = static_cast<int>(q.value(15).toLongLong() / entries);
        // Absent days are taken from the whole period, not the days with rows: 30 days with 2
        // absent give 28, even if the person has rows for only 20 days.
        t.sumKarkard = days - t.sumGhayeb;
        rows << t;
    }
    return rows;
}

PersonSums LoadPersonSums(db::Database& db, int personId, const calc::DayRange& days)
{
    QVariantList values = dayBounds(db, days);
    // No GROUP BY, so the aggregate yields one row even when the person has no rows, every sum at
    // 0. IsHourMorkhasi = 2 feeds the hour total and = 1 the day total, as does the Mamoryat pair,
    // by their place in the sums array.
    QSqlQuery q = db.prepare("SELECT " + sumOf(db, "OverTimeAll") + ", " + sumOf(db, "UnderTimeAll") + ", "
        + sumOf(db, "Morakhasi") + ", " + sumOf(db, "Morakhasi", "IsHourMorkhasi = 2") + ", "
        + sumOf(db, "Morakhasi", "IsHourMorkhasi = 1") + ", " + sumOf(db, "Mamoryat") + ", "
        + sumOf(db, "Mamoryat", "IsHourMamoriat = 2") + ", " + sumOf(db, "Mamoryat", "IsHourMamoriat = 1")
        + ", " + sumOf(db, "Working") + ", " + sumOf(db, "Hozor") + ", " + sumOf(db, "OverTimeFirst") + ", "
        + sumOf(db, "OverTimeLast") + ", " + sumOf(db, "OverTimeHoliday") + ", " + sumOf(db, "Delay") + ", "
        + sumOf(db, "Hurry") + " FROM IOFILEREPORT WHERE PersonID = ? AND " + kInDays);
    // PersonID's placeholder comes before the day bounds in the SQL, so it is bound first.
    q.addBindValue(personId);
    for (const QVariant& v : values)
        q.addBindValue(v);
    db::Database::run(q);
    PersonSums s;
    if (!q.next())
        return s;
    long long* sums[] = {&s.sumOverTime, &s.sumUnderTime, &s.sumMorakhasi, &s.sumMorakhasiHour,
        &s.sumMorakhasiDay, &s.sumMamoryat, &s.sumMamoryatHour, &s.sumMamoryatDay, &s.sumWorking, &s.sumHozor,
        &s.sumOverTimeFirst, &s.sumOverTimeLast, &s.sumOverTimeHoliday, &s.sumDelay, &s.sumHurry};
    int column = 0;
    for (long long* v : sums)
        *v = q.value(column++).toLongLong();
    // Only one net can be positive: 300 over and 120 under give 180 net overtime and 0 shortfall;
    // equal totals give 0 for both.
    s.tahatorEzefekar = std::max(0LL, s.sumOverTime - s.sumUnderTime);
    s.tahatorKasr = std::max(0LL, s.sumUnderTime - s.sumOverTime);
    return s;
}

QList<DayListRow> LoadDayList(db::Database& db, const calc::WorkSelection& selection, DayList list)
{
    // Only the first date is used, whatever the selection's length; the range covers that one day.
    const double day = selection.days.firstDate();
    QVariantList values{db.dateTimeParam(day), db.dateTimeParam(day + 1)};
    QString where = kInDays;
    switch (list) {
    case DayList::Present:
        where += " AND IsGhayeb = 0";
        break;
    case DayList::Absent:
        where += " AND IsGhayeb = 1";
        break;
    case DayList::Late:
        where += " AND " + db.dialect().minutesOf("Delay") + " > 0";
        break;
    }
    // Person parameters follow the two day bounds in values, matching their place in `where`.
    const QString persons = selection.persons.condition("PersonID", values);
    if (!persons.isEmpty())
        where += " AND " + persons;
    QSqlQuery q
        = db.prepare("SELECT PersonID, CardNo, FullName, Date, Day, In1, Flag FROM IOFILEREPORT WHERE "
            + where + " ORDER BY CardNo");
    for (const QVariant& v : values)
        q.addBindValue(v);
    db::Database::run(q);
    QList<DayListRow> rows;
    while (q.next()) {
        if (!selection.persons.includes(q.value(0).toInt()))
            continue;
        // A NULL entry time becomes 0, which TimeOfDayText prints as empty.
        rows << DayListRow{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
            q.value(3).toString(), q.value(4).toString(),
            q.value(5).isNull() ? 0 : db.dateTimeValue(q.value(5)), q.value(6).toString()};
    }
    return rows;
}

DayShiftNames::DayShiftNames(db::Database& db, const calc::DayRange& days)
{
    // Each person's rows come in SHIFPERSONELID order, so the one kept below is the
    // lowest-numbered assignment.
    QSqlQuery q = db.prepare("SELECT SP.PERSONELSID, SM.DESCRIPT FROM IOSHIFPERSONEL SP INNER JOIN "
                             "IOSHIFTMASTER SM ON SM.SHIFT_NO = SP.SHIFT_NO ORDER BY SP.PERSONELSID, "
                             "SP.SHIFPERSONELID");
    q.setForwardOnly(true);
    db::Database::run(q);
    while (q.next()) {
        const int person = q.value(0).toInt();
        if (!staticShift_.contains(person)) // the first assignment, as the calculation takes it
            staticShift_.insert(person, q.value(1).toString().trimmed());
    }
    // Binds the DayRange's day numbers themselves, not dates; both ends are inclusive.
    QSqlQuery d = db.prepare("SELECT P.PersonelsId, P.FDate, SM.DESCRIPT FROM IOShifPersonDay P INNER JOIN "
                             "IOSHIFTMASTER SM ON SM.SHIFT_NO = P.ShiftMasterId WHERE P.FDate >= ? AND "
                             "P.FDate <= ?");
    d.setForwardOnly(true);
    d.addBindValue(days.first);
    d.addBindValue(days.last);
    db::Database::run(d);
    // QHash::insert replaces an existing entry, so a later row for the same person and day
    // overrides an earlier one.
    while (d.next())
        dayShift_.insert((static_cast<qint64>(d.value(0).toInt()) << 32) + d.value(1).toInt(),
            d.value(2).toString().trimmed());
}

QString DayShiftNames::of(int personId, int32_t day) const
{
    const auto it = dayShift_.find((static_cast<qint64>(personId) << 32) + day);
    // A day assignment wins; otherwise the static shift, or an empty string when the person has
    // none.
    return it != dayShift_.end() ? *it : staticShift_.value(personId);
}

QString PresenceStatusText(int dayType, double morakhasi, int platformWeekday)
{
    QString status;
    // Each matching rule replaces the text: dayType 0 with leave gives the daily leave text, and
    // any day on a Thursday gets the Thursday text. A dayType other than 0, 1 or 3, without leave
    // and not on Thursday, stays empty.
    if (dayType == 0)
        status = "کارکرد عادي";
    if (morakhasi != 0)
        status = "مرخصي روزانه";
    if (dayType == 1 || dayType == 3)
        status = "تعطيل رسمي";
    // By the weekday itself: the stored name is the calendar's "پنجشنبه" while the
    // hourly tables write "پنج شنبه", so comparing text never matched.
    if (platformWeekday == kThursday)
        status = "کارکرددرتعطيلات شعبه";
    return status;
}

QList<PresenceRow> LoadPresenceStatus(db::Database& db, const calc::WorkSelection& selection)
{
    QString sql
        = "SELECT R.PersonID, P.PERSONELSTEL, P.PERSONELSCODEMELLI, P.PERSONELSCODE, P.PERSONELSFIRSTNAME, "
          "P.PERSONELSLASTNAMES, R.Date, R.Day, R.In1, R.Out1, R.In2, R.Out2, R.Morakhasi, R.Working, "
          "R.DayType, R.MDate FROM IOFILEREPORT R INNER JOIN IOPERSONELS P ON R.PersonID = P.PERSONELSID "
          "WHERE R.Date >= ? AND R.Date <= ?";
    // Unlike the other loaders this filters on the stored date text, compared as text with both
    // ends inclusive.
    QVariantList values{selection.days.firstText(), selection.days.lastText()};
    // Person and group scopes add one parameter each; any other scope kind adds no filter.
    if (selection.scope.kind == calc::PersonScope::Kind::Person) {
        sql += " AND P.PERSONELSID = ?";
        values << selection.scope.id;
    } else if (selection.scope.kind == calc::PersonScope::Kind::Group) {
        sql += " AND P.GROUPSID = ?";
        values << selection.scope.id;
    }
    QSqlQuery q = db.prepare(sql + " ORDER BY P.PERSONELSCODE, R.MDate");
    for (const QVariant& v : values)
        q.addBindValue(v);
    db::Database::run(q);
    // Reads from the query's current row, so it must be called after q.next(); a NULL reads as 0.
    auto time
        = [&](int column) { return q.value(column).isNull() ? 0.0 : db.dateTimeValue(q.value(column)); };
    QList<PresenceRow> rows;
    while (q.next()) {
        PresenceRow r;
        r.personId = q.value(0).toInt();
        r.branchCode = q.value(1).toString();
        r.nationalCode = q.value(2).toString();
        r.cardNo = q.value(3).toString();
        r.name = q.value(4).toString() + " " + q.value(5).toString();
        r.date = q.value(6).toString();
        r.day = q.value(7).toString();
        r.in1 = time(8);
        r.out1 = time(9);
        r.in2 = time(10);
        r.out2 = time(11);
        r.morakhasi = time(12);
        r.working = time(13);
        // MDate's whole days give the weekday; a NULL MDate gives 0, which matches no weekday, so
        // the Thursday rule never applies.
        const int weekday = q.value(15).isNull()
            ? 0
            : PlatformWeekday(static_cast<int64_t>(std::floor(db.dateTimeValue(q.value(15)))));
        r.status = PresenceStatusText(q.value(14).toInt(), r.morakhasi, weekday);
        rows << r;
    }
    return rows;
}

} // namespace qelvan::reports
