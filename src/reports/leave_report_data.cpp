/*
 * Reads leave and mission records, leave kinds, stored balances and settlements from the database
 * and turns them into plain row structures for the leave reports. Each record row carries its own
 * length: inclusive days for a daily record, or minutes less kasr for an hourly one. The totals
 * and per-kind uses are sums over these lengths. The yearly and monthly summaries share
 * leaveUseByMonth, which spreads one year's records over its twelve months, and they cross every
 * employed person with every leave kind. Minutes become days either by a caller's day length or by
 * the fixed 480 minutes of kSummaryDayMinutes.
 */
#include "reports/leave_report_data.h"

#include "calendar/jalali_day_number.h"
#include "db/database.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>
#include <map>
#include <optional>

namespace qelvan::reports {

namespace {

// A person counts as still employed when the leaving date is null or only spaces; LoadRecords and
// employedPersons both paste this condition into their WHERE clause.
constexpr const char* kStillEmployed = "(P.PERSONELSTARIKHTARK IS NULL OR TRIM(P.PERSONELSTARIKHTARK) = '')";

QString text(const QVariant& v)
{
    // A null column becomes an empty string instead of a variant's text, so names and dates
    // missing from outer joins read as blank.
    return v.isNull() ? QString() : v.toString();
}

std::optional<int32_t> dayOf(const QString& jalali)
{
    // Surrounding spaces are trimmed before conversion; an unreadable date gives no value, and
    // every caller then skips the record or counts it as zero.
    return TryJalaliToDayNumber(jalali.trimmed().toStdString());
}

// The minute of the day of an HH:MM text, from its first two characters and
// its fourth and fifth.
int minuteOfDay(const QString& time)
{
    // Example: "08:30" gives 8 * 60 + 30 = 510; characters that are not digits read as 0.
    return time.left(2).toInt() * 60 + time.mid(3, 2).toInt();
}

struct Person {
    int id = 0;
    QString code;
    QString firstName;
    QString lastName;
};

// Persons still employed, by personnel code (then id).
QList<Person> employedPersons(db::Database& db, const QString& order)
{
    // The order text is appended to the SQL unbound, so it must be a column list; both callers
    // here pass the id column.
    QSqlQuery q
        = db.prepare("SELECT P.PERSONELSID, P.PERSONELSCODE, P.PERSONELSFIRSTNAME, P.PERSONELSLASTNAMES "
                     "FROM IOPERSONELS P WHERE "
            + QString(kStillEmployed) + " ORDER BY " + order);
    db::Database::run(q);
    QList<Person> persons;
    while (q.next())
        persons.append({q.value(0).toInt(), text(q.value(1)), text(q.value(2)), text(q.value(3))});
    return persons;
}

QList<LeaveKind> leaveKinds(db::Database& db)
{
    // Every kind is read, by id, with no filter; permitTime is taken as minutes and unit decides
    // between a monthly and a yearly allowance.
    QSqlQuery q = db.prepare("SELECT MORKHASIKINDID, MORKHASIKINDNAME, permitTime, unit FROM IOMORKHASIKIND "
                             "ORDER BY MORKHASIKINDID");
    db::Database::run(q);
    QList<LeaveKind> kinds;
    while (q.next())
        kinds.append({q.value(0).toInt(), text(q.value(1)), q.value(2).toLongLong(), q.value(3).toInt()});
    return kinds;
}

// Leave use per person and kind, by month of the year: each day of a daily
// record in the month it falls in (a record crossing into another year
// counts its days of this year only), an hourly record in its from-date's
// month.
using UseKey = std::pair<int, int>; // person, kind
std::map<UseKey, std::array<MonthUse, 12>> leaveUseByMonth(db::Database& db, int year)
{
    // The year's first and last day numbers clip daily records; if either cannot be encoded, the
    // map is returned empty.
    const auto first = EncodeJalaliDay(year, 1, 1);
    const auto last = EncodeJalaliDay(year, 12, JalaliMonthLength(year, 12));
    std::map<UseKey, std::array<MonthUse, 12>> use;
    if (!first || !last)
        return use;
    // Every record touching the year: the texts compare as dates.
    QSqlQuery q = db.prepare("SELECT PERSONELSID, MORKHASIKINDID, MAMORYATFROMDATE, MAMORYATTODATE, "
                             "MAMORYATFROMH, MAMORYATTOH, IsHour, Kasr FROM IOMORKHASI "
                             "WHERE MAMORYATFROMDATE <= ? AND MAMORYATTODATE >= ?");
    // Month 12 day 31 is later than any real last day, so comparing texts, these bounds take in
    // every record that overlaps the year; year 1403 binds "1403/12/31" and "1403/01/01".
    q.addBindValue(QString::asprintf("%04d/12/31", year));
    q.addBindValue(QString::asprintf("%04d/01/01", year));
    db::Database::run(q);
    while (q.next()) {
        // The entry for the person and kind is made before the record is checked, so a skipped
        // record can still leave an all-zero entry.
        auto& months = use[{q.value(0).toInt(), q.value(1).toInt()}];
        const QString from = text(q.value(2));
        // IsHour 1 marks an hourly record: its minutes (to-time less from-time less Kasr) go
        // wholly to its from-date's month, and only when that date lies in the year.
        if (q.value(6).toInt() == 1) {
            const auto day = dayOf(from);
            if (!day)
                continue;
            const JalaliDate d = DecodeJalaliDay(*day);
            if (d.year == year)
                months[d.month - 1].minutes
                    += HourlyMinutes(text(q.value(4)), text(q.value(5)), q.value(7).toInt());
            continue;
        }
        const auto a = dayOf(from);
        const auto b = dayOf(text(q.value(3)));
        if (!a || !b)
            continue;
        // Days are clipped to the year: a record from 1402/12/28 to 1403/01/02 adds two days to
        // month 1 of 1403 and nothing for its 1402 days.
        for (int32_t day = std::max(*a, *first); day <= std::min(*b, *last); ++day)
            ++months[DecodeJalaliDay(day).month - 1].days;
    }
    return use;
}

} // namespace

QString HourMinuteText(long long minutes)
{
    // Integer division and remainder, without padding; negative minutes give negative parts, -65
    // being "-1:-5".
    return QString("%1:%2").arg(minutes / 60).arg(minutes % 60);
}

WorkDaySplit SplitWorkDays(long long minutes, int minutesPerDay)
{
    // A day length of zero or less puts all minutes into hours and minutes, with no days.
    if (minutesPerDay <= 0)
        return {0, minutes / 60, minutes % 60};
    // Example: 1000 minutes at 440 a day give 2 days with 120 left, so 2 hours and 0 minutes.
    const long long rest = minutes % minutesPerDay;
    return {minutes / minutesPerDay, rest / 60, rest % 60};
}

QString CombinedLeaveText(long long days, long long hourlyMinutes, int minutesPerDay)
{
    const WorkDaySplit split = SplitWorkDays(hourlyMinutes, minutesPerDay);
    QStringList parts;
    // Days of daily leave and whole days made from hourly minutes add up: 3 days plus 1000 minutes
    // at 440 a day give parts for 5 days and 2 hours, with the zero minutes dropped; when all
    // parts are zero the text is empty.
    const long long allDays = days + split.days;
    if (allDays > 0)
        parts << QString("%1 روز").arg(allDays);
    if (split.hours > 0)
        parts << QString("%1 ساعت").arg(split.hours);
    if (split.minutes > 0)
        parts << QString("%1 دقيقه.").arg(split.minutes);
    return parts.join(" و ");
}

QString LeaveRecordRow::typeText() const
{
    return hourly ? "ساعتي" : "روزانه";
}

int InclusiveDays(const QString& fromDate, const QString& toDate)
{
    const auto a = dayOf(fromDate);
    const auto b = dayOf(toDate);
    // Both ends count: 1403/01/01 to 1403/01/03 gives 3; if either date is unreadable the record
    // counts 0 days.
    return a && b ? *b - *a + 1 : 0;
}

long long HourlyMinutes(const QString& fromTime, const QString& toTime, int kasr)
{
    // Example: 08:00 to 10:30 with kasr 15 gives 630 - 480 - 15 = 135 minutes; a to-time before
    // the from-time gives a negative count.
    return minuteOfDay(toTime) - minuteOfDay(fromTime) - kasr;
}

QList<LeaveRecordRow> LoadRecords(db::Database& db, RecordTable table, const calc::DayRange& days,
    const calc::PersonScope& scope, RecordOrder order)
{
    // The leave and mission tables differ only in the kind table and its columns; missions have no
    // Kasr column, so the select reads the constant 0 at that position.
    const bool leave = table == RecordTable::Leave;
    const QString records = leave ? "IOMORKHASI" : "IOMAMORYAT";
    const QString kinds = leave ? "IOMORKHASIKIND" : "IOMAMORIYATKIND";
    const QString kindId = leave ? "MORKHASIKINDID" : "MAMORIYATKINDID";
    const QString kindName = leave ? "MORKHASIKINDNAME" : "MAMORIYATKINDNAME";
    const QString kasr = leave ? "R.Kasr" : "0";
    // Persons come in by LEFT JOIN, and the employed condition holds when no person row matches,
    // so such records are listed with empty code and names.
    QString sql = "SELECT R.MAMORYATID, R.PERSONELSID, P.PERSONELSCODE, P.PERSONELSFIRSTNAME, "
                  "P.PERSONELSLASTNAMES, R."
        + kindId + ", K." + kindName + ", R.MAMORYATFROMDATE, R.MAMORYATTODATE, R.MAMORYATFROMH, "
        + "R.MAMORYATTOH, R.IsHour, " + kasr + ", R.tozih FROM " + records + " R INNER JOIN " + kinds
        + " K ON K." + kindId + " = R." + kindId
        + " LEFT JOIN IOPERSONELS P ON P.PERSONELSID = R.PERSONELSID " + "WHERE " + kStillEmployed
        + " AND R.MAMORYATFROMDATE >= ? AND R.MAMORYATTODATE <= ?";
    // Person scope filters on the record's person id, group scope on the person's group column;
    // any other scope adds no condition.
    if (scope.kind == calc::PersonScope::Kind::Person)
        sql += " AND R.PERSONELSID = ?";
    else if (scope.kind == calc::PersonScope::Kind::Group)
        sql += " AND P.GROUPSID = ?";
    // Ties are broken by from-date text, then record id; summary() in the reports relies on
    // ByPerson keeping each person's records together.
    sql += order == RecordOrder::ByCode ? " ORDER BY P.PERSONELSCODE, R.MAMORYATFROMDATE, R.MAMORYATID"
                                        : " ORDER BY R.PERSONELSID, R.MAMORYATFROMDATE, R.MAMORYATID";
    QSqlQuery q = db.prepare(sql);
    // Values bind in placeholder order: first day, last day, then the scope id only when a
    // placeholder was added for it.
    q.addBindValue(days.firstText());
    q.addBindValue(days.lastText());
    if (scope.kind != calc::PersonScope::Kind::Everyone)
        q.addBindValue(scope.id);
    db::Database::run(q);
    QList<LeaveRecordRow> rows;
    while (q.next()) {
        LeaveRecordRow r;
        r.recordId = q.value(0).toInt();
        r.personId = q.value(1).toInt();
        r.personCode = text(q.value(2));
        r.firstName = text(q.value(3));
        r.lastName = text(q.value(4));
        r.kindId = q.value(5).toInt();
        r.kindName = text(q.value(6));
        r.fromDate = text(q.value(7));
        r.toDate = text(q.value(8));
        r.fromTime = text(q.value(9));
        r.toTime = text(q.value(10));
        r.hourly = q.value(11).toInt() == 1;
        r.kasr = q.value(12).toInt();
        r.remarks = text(q.value(13));
        // Only one of days and minutes is filled, so sums over both never count a record twice.
        if (r.hourly)
            r.minutes = HourlyMinutes(r.fromTime, r.toTime, r.kasr);
        else
            r.days = InclusiveDays(r.fromDate, r.toDate);
        rows.append(r);
    }
    return rows;
}

KindTotals TotalsByKind(const QList<LeaveRecordRow>& records, int personId)
{
    // Builds the totals for every person and picks one; a person absent from the records gets
    // all-zero totals.
    return TotalsByPerson(records).value(personId);
}

QHash<int, KindTotals> TotalsByPerson(const QList<LeaveRecordRow>& records)
{
    QHash<int, KindTotals> totals;
    for (const LeaveRecordRow& r : records) {
        // The person's entry is made before the kind check, so a person with only other kinds
        // still gets zero totals; kinds outside 1 to 3 are not summed, and mission kinds fill only
        // the first two slots.
        KindTotals& t = totals[r.personId];
        if (r.kindId < 1 || r.kindId > 3)
            continue;
        t.days[r.kindId - 1] += r.days;
        t.minutes[r.kindId - 1] += r.minutes;
    }
    return totals;
}

QList<PersonKindUse> LoadCompleteLeave(db::Database& db, const calc::DayRange& days)
{
    const QList<LeaveRecordRow> records
        = LoadRecords(db, RecordTable::Leave, days, calc::PersonScope::everyone(), RecordOrder::ByCode);
    QList<PersonKindUse> rows;
    // Maps each person and kind to its position in rows, so repeated pairs add to one row, kept in
    // order of first appearance.
    QHash<UseKey, qsizetype> index;
    for (const LeaveRecordRow& r : records) {
        const UseKey key{r.personId, r.kindId};
        auto found = index.constFind(key);
        if (found == index.constEnd()) {
            found = index.insert(key, rows.size());
            rows.append({r.personId, r.personCode, r.firstName, r.lastName, r.kindId, r.kindName, 0, 0});
        }
        rows[*found].days += r.days;
        rows[*found].minutes += r.minutes;
    }
    // The records come by code and date; the rows go by code, then kind.
    std::stable_sort(rows.begin(), rows.end(), [](const PersonKindUse& a, const PersonKindUse& b) {
        // Codes compare as text, so "10" sorts before "9"; the person id then separates equal
        // codes.
        if (a.personCode != b.personCode)
            return a.personCode < b.personCode;
        if (a.personId != b.personId)
            return a.personId < b.personId;
        return a.kindId < b.kindId;
    });
    return rows;
}

long long YearlyLeaveRow::usedInYear() const
{
    long long used = 0;
    // Each month adds its minutes plus 480 per day, whatever the organisation's day length.
    for (const MonthUse& m : months)
        used += m.used();
    return used;
}

QString YearlyLeaveRow::monthRemainderText(int month) const
{
    // A yearly kind has no monthly remainder and shows the fixed text; a monthly kind shows
    // permitTime less that one month's use.
    if (!kind.monthly())
        return "سالانه";
    return QString::number(kind.permitTime - months[month].used());
}

QString YearlyLeaveRow::yearRemainderText() const
{
    // Only unit 2 counts as yearly here; any other unit, not just 1, gets the monthly text.
    if (kind.unit != 2)
        return "ماهانه";
    return QString::number(kind.permitTime - usedInYear());
}

QList<YearlyLeaveRow> LoadYearlyLeave(db::Database& db, int year)
{
    // Every employed person is crossed with every kind, so a pair with no use still gets a row of
    // twelve zero months; rows go by person id, then kind id.
    const QList<Person> persons = employedPersons(db, "P.PERSONELSID");
    const QList<LeaveKind> kinds = leaveKinds(db);
    const auto use = leaveUseByMonth(db, year);
    QList<YearlyLeaveRow> rows;
    for (const Person& p : persons) {
        for (const LeaveKind& k : kinds) {
            YearlyLeaveRow r{p.id, p.code, p.firstName, p.lastName, k, {}};
            const auto found = use.find({p.id, k.id});
            if (found != use.end())
                r.months = found->second;
            rows.append(r);
        }
    }
    return rows;
}

DaysAndClock SummaryDaysAndClock(long long minutes)
{
    const long long hours = minutes / 60;
    // Example: 1000 minutes are 16 hours, so 2 days and "0:40"; -100 minutes give 0 days and
    // "-1:-40".
    return {hours / 8, QString("%1:%2").arg(hours % 8).arg(minutes % 60)};
}

QString MonthlyLeaveRow::monthlyCeilingText() const
{
    return kind.monthly() ? QString::number(kind.permitTime) : QString();
}

QString MonthlyLeaveRow::yearlyCeilingText() const
{
    return kind.monthly() ? QString() : QString::number(kind.permitTime);
}

long long MonthlyLeaveRow::monthRemainder() const
{
    if (kind.monthly())
        return kind.permitTime - month.used();
    // The month's share of a yearly allowance, to the nearest whole minute.
    const long long share = (kind.permitTime * 2 + 12) / 24;
    // Example: a yearly allowance of 1000 minutes gives (2000 + 12) / 24 = 83 for the month.
    return share - month.used();
}

long long MonthlyLeaveRow::yearRemainder() const
{
    // A unit 2 allowance is already yearly; any other unit is a monthly allowance taken twelve
    // times, less the year's use counted in 480-minute days.
    return (kind.unit == 2 ? kind.permitTime : 12 * kind.permitTime) - usedInYear;
}

QList<MonthlyLeaveRow> LoadMonthlyLeave(db::Database& db, int year, int month)
{
    const QList<Person> persons = employedPersons(db, "P.PERSONELSID");
    const QList<LeaveKind> kinds = leaveKinds(db);
    const auto use = leaveUseByMonth(db, year);
    QList<MonthlyLeaveRow> rows;
    for (const Person& p : persons) {
        for (const LeaveKind& k : kinds) {
            MonthlyLeaveRow r{p.id, p.code, p.firstName, p.lastName, k, {}, 0};
            const auto found = use.find({p.id, k.id});
            if (found != use.end()) {
                // A month outside 1 to 12 leaves the month's use at zero, but the year's use is
                // still summed.
                if (month >= 1 && month <= 12)
                    r.month = found->second[month - 1];
                for (const MonthUse& m : found->second)
                    r.usedInYear += m.used();
            }
            rows.append(r);
        }
    }
    return rows;
}

QString BalanceRow::statusText() const
{
    // A balance of 1 or more and a negative one get their status texts; exactly 0 gets none.
    if (remaining >= 1)
        return "بستانکار";
    return remaining < 0 ? "بدهکار" : QString();
}

QList<BalanceRow> LoadLeaveBalances(db::Database& db, const QString& yearMonth)
{
    // This loader selects persons by IsActive = 1, not by the leaving date, and reads only
    // balances stored under exactly the given YearMonth text.
    QSqlQuery q
        = db.prepare("SELECT B.PERSONELSID, P.PERSONELSCODE, P.PERSONELSFIRSTNAME, P.PERSONELSLASTNAMES, "
                     "P.PERSONELSTARIKHESTEKHDAM, B.Baghimandeh FROM Tbl_BaghiMorkhasi B "
                     "INNER JOIN IOPERSONELS P ON P.PERSONELSID = B.PERSONELSID "
                     "WHERE B.YearMonth = ? AND P.IsActive = 1 ORDER BY P.PERSONELSCODE, B.PERSONELSID");
    q.addBindValue(yearMonth);
    db::Database::run(q);
    QList<BalanceRow> rows;
    while (q.next())
        rows.append({q.value(0).toInt(), text(q.value(1)), text(q.value(2)), text(q.value(3)),
            text(q.value(4)), q.value(5).toLongLong()});
    return rows;
}

QList<SettlementRow> LoadSettlements(db::Database& db)
{
    // Every stored settlement of every person is read, with no date filter; rows whose person is
    // missing from IOPERSONELS drop out of the inner join.
    QSqlQuery q
        = db.prepare("SELECT C.PERSONELSID, P.PERSONELSCODE, P.PERSONELSFIRSTNAME, P.PERSONELSLASTNAMES, "
                     "C.YearMonth, C.Minute, C.Datesave FROM Tbl_CloseMorkhasi C "
                     "INNER JOIN IOPERSONELS P ON P.PERSONELSID = C.PERSONELSID "
                     "ORDER BY P.PERSONELSCODE, C.YearMonth, C.ID");
    db::Database::run(q);
    QList<SettlementRow> rows;
    while (q.next())
        rows.append({q.value(0).toInt(), text(q.value(1)), text(q.value(2)), text(q.value(3)),
            text(q.value(4)), q.value(5).toLongLong(), text(q.value(6))});
    return rows;
}

} // namespace qelvan::reports
