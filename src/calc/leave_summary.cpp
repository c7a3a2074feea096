/*
 * Fills the leave and mission columns of IOFILEREPORT from the IOMORKHASI and IOMAMORYAT records,
 * for a range of days and a scope of persons. collect reads the records of each table that touch
 * the range into a map keyed by person and whole day. Daily records set kind flags, and hourly
 * records add leave minutes or mark an hourly mission. CalMorkhasiMamooriat resets the columns,
 * applies that map through a temporary table and joined updates, then lets rows flagged 2 take
 * their own hourly figures. DaySummaries holds the same map so a single row's six columns can be
 * written directly with the same result.
 */
#include "calc/leave_summary.h"

#include "calendar/jalali_day_number.h"
#include "core/clock_time.h"
#include "db/batch_insert.h"
#include "db/database.h"
#include "db/dialect.h"
#include "db/schema.h"

#include <QSqlQuery>

#include <cmath>
#include <map>

namespace qelvan::calc {

using db::BatchInsert;
using db::ColumnDef;
using db::ColumnType;
using db::Database;
using db::Transaction;

namespace {

// Leave kinds with a daily flag of their own.
constexpr int kEntitledLeave = 1;
constexpr int kSickLeave = 2;
constexpr int kUnpaidLeave = 3;

// One entry per person and day: several records on the same day set their flags together and add
// their minutes into leaveMinutes.
struct DayFlags {
    bool entitled = false;
    bool sick = false;
    bool unpaid = false;
    bool mission = false;
    int leaveMinutes = 0;
    bool hasLeaveMinutes = false;
    bool hourlyMission = false;
};

using Key = std::pair<int, int64_t>; // person, day (date-time value, whole days)

// Whole minutes of a time text, with any seconds dropped by the division.
int minutesOfText(const QString& text)
{
    return static_cast<int>(ReadTimeLenient(text.toStdString()) / kMinute);
}

struct Scope {
    QString condition; // on a column named by %1
    QVariantList values;
};

// A group's rows are those of every member, past ones too: their figures
// follow from the records alone.
Scope scopeFor(const PersonScope& scope, const QString& personColumn)
{
    // personColumn may itself be "%1", so the caller can substitute the column later with arg.
    if (scope.kind == PersonScope::Kind::Person)
        return {personColumn + " = ?", {scope.id}};
    // A group's condition is a subquery on the current GROUPSID, so the rows of former members are
    // included too.
    if (scope.kind == PersonScope::Kind::Group)
        return {personColumn + " IN (SELECT PERSONELSID FROM IOPERSONELS WHERE GROUPSID = ?)", {scope.id}};
    // Everyone gets an empty condition and no bound values.
    return {{}, {}};
}

void bindAll(QSqlQuery& q, const QVariantList& values)
{
    for (const QVariant& v : values)
        q.addBindValue(v);
}

// Reads the records of one table that touch the range and marks their days.
void collect(Database& db, const QString& table, const QString& kindColumn, const QString& kasrColumn,
    bool mission, double begin, double end, const Scope& scope, std::map<Key, DayFlags>& days)
{
    // A record qualifies when it starts in the range, ends in the range, or spans the whole range.
    QString sql
        = QString("SELECT %1, PERSONELSID, AzDate, ToDate, MAMORYATFROMH, MAMORYATTOH, %2, IsHour FROM %3 "
                  "WHERE ((AzDate >= ? AND AzDate <= ?) OR (ToDate >= ? AND ToDate <= ?) "
                  "OR (AzDate <= ? AND ToDate >= ?))")
              .arg(kindColumn, kasrColumn, table);
    if (!scope.condition.isEmpty())
        sql += " AND " + scope.condition.arg("PERSONELSID");
    const QVariant b = db.dateTimeParam(begin);
    const QVariant e = db.dateTimeParam(end);
    const auto q = db.dialect().rowReader(db.sql(), sql, QVariantList{b, e, b, e, b, e} + scope.values);
    // Range ends and record dates are cut to whole day numbers before any comparison.
    const int64_t firstDay = static_cast<int64_t>(std::floor(begin));
    const int64_t lastDay = static_cast<int64_t>(std::floor(end));
    while (q->next()) {
        const auto kind = static_cast<int>(q->integer(0));
        const auto person = static_cast<int>(q->integer(1));
        const auto from = static_cast<int64_t>(std::floor(q->dateTime(2)));
        const auto to = static_cast<int64_t>(std::floor(q->dateTime(3)));
        const int64_t n = to - from;
        const bool hourly = !q->isNull(7) && q->integer(7) == 1;
        if (!hourly) {
            // A daily record marks each day from its start through its end, clipped to the range;
            // for example, a record for days 100–102 in a range of 101–105 marks days 101 and 102.
            for (int64_t day = std::max(from, firstDay); day <= std::min(from + n, lastDay); ++day) {
                DayFlags& f = days[{person, day}];
                if (mission)
                    f.mission = true;
                else if (kind == kEntitledLeave)
                    f.entitled = true;
                else if (kind == kSickLeave)
                    f.sick = true;
                else if (kind == kUnpaidLeave)
                    f.unpaid = true;
            }
        } else if (from >= firstDay && from <= lastDay) {
            DayFlags& f = days[{person, from}];
            if (mission) {
                f.hourlyMission = true;
            } else {
                // Minutes are the whole days between the dates times 1440, plus the end time,
                // minus the start time, minus Kasr, with a floor of 0; for example, 10:00–12:30 on
                // one day with Kasr 15 gives 135.
                const int minutes = static_cast<int>(n * 1440) + minutesOfText(q->qstring(5))
                    - minutesOfText(q->qstring(4)) - static_cast<int>(q->integer(6));
                f.leaveMinutes += std::max(minutes, 0);
                f.hasLeaveMinutes = true;
            }
        }
    }
}

std::map<Key, DayFlags> collectAll(Database& db, const DayRange& range, const PersonScope& personScope)
{
    std::map<Key, DayFlags> days;
    // Passing "%1" lets collect substitute PERSONELSID into the condition.
    const Scope recordScope = scopeFor(personScope, "%1");
    const double first = range.firstDate();
    const double last = range.lastDate();
    // Adding 0.99999 stretches the range to nearly the end of the last day, so records dated late
    // on that day still qualify.
    collect(db, "IOMORKHASI", "MORKHASIKINDID", "COALESCE(Kasr, 0)", false, first, last + 0.99999,
        recordScope, days);
    collect(db, "IOMAMORYAT", "MAMORIYATKINDID", "COALESCE(kasr, 0)", true, first, last + 0.99999,
        recordScope, days);
    return days;
}

} // namespace

struct DaySummaries::Days {
    std::map<Key, DayFlags> days;
};

DaySummaries::DaySummaries(Database& db, const DayRange& range, const PersonScope& scope)
    : days_(std::make_unique<Days>(Days{collectAll(db, range, scope)}))
{
}

DaySummaries::~DaySummaries() = default;

const QStringList& DaySummaries::columns()
{
    static const QStringList c{"MorkhasiSaati", "MorkhasiRoozaneh", "MorkhasiEstelaji", "MorkhasiBeHoghoogh",
        "MamooriatSaati", "MamooriatRoozaneh"};
    return c;
}

void DaySummaries::write(db::RowWriter& w, int personId, double day, double hourlyLeave, int isHourlyLeave,
    double mission, int isHourlyMission) const
{
    // As the summary's statements leave a row: reset, the records' figures,
    // then the rows that carry their own hourly figures.
    DayFlags f;
    if (const auto found = days_->days.find({personId, static_cast<int64_t>(std::floor(day))});
        found != days_->days.end())
        f = found->second;
    // Minutes become a fraction of a day; for example, 135 minutes gives 0.09375.
    double leaveTime = f.hasLeaveMinutes ? f.leaveMinutes / 1440.0 : 0.0;
    // A row flagged 2 takes its own hourlyLeave figure instead of the one built from the records.
    if (isHourlyLeave == 2)
        leaveTime = hourlyLeave;
    // The mission time is the row's own mission figure, kept only when an hourly mission record
    // exists or the row is flagged 2, and 0 otherwise.
    const double missionTime = f.hourlyMission || isHourlyMission == 2 ? mission : 0.0;
    // Values are written in the order of columns(), which the writer's columns must follow.
    w.dateTime(leaveTime);
    w.integer(f.entitled ? 1 : 0);
    w.integer(f.sick ? 1 : 0);
    w.integer(f.unpaid ? 1 : 0);
    w.dateTime(missionTime);
    w.integer(f.mission ? 1 : 0);
}

bool CalMorkhasiMamooriat(
    Database& db, const DayRange& range, const PersonScope& personScope, const std::atomic<bool>* stop)
{
    // A null stop pointer means the run is never stopped.
    auto stopped = [stop] { return stop && stop->load(); };
    const Scope scope = scopeFor(personScope, "PersonID");
    const QVariant zero = db.dateTimeParam(0.0);
    // Whole days: a row of day d has MDate in [d, d + 1).
    const double first = range.firstDate();
    const double last = range.lastDate();
    // The upper bound is exclusive, which is why last + 1 is bound below.
    const QString inRange
        = "MDate >= ? AND MDate < ?" + (scope.condition.isEmpty() ? QString() : " AND " + scope.condition);
    const QVariantList rangeValues
        = QVariantList{db.dateTimeParam(first), db.dateTimeParam(last + 1)} + scope.values;

    Transaction tx(db);
    QSqlQuery reset
        = db.prepare("UPDATE IOFILEREPORT SET MorkhasiSaati = ?, MamooriatSaati = ?, MorkhasiRoozaneh = 0, "
                     "MorkhasiEstelaji = 0, MorkhasiBeHoghoogh = 0, MamooriatRoozaneh = 0 WHERE "
            + inRange);
    // The two zero placeholders of SET come before the range placeholders of WHERE, so they are
    // bound first.
    bindAll(reset, {zero, zero});
    bindAll(reset, rangeValues);
    Database::run(reset);
    // Returning here skips tx.commit().
    if (stopped())
        return false;

    std::map<Key, DayFlags> days = collectAll(db, range, personScope);
    if (stopped())
        return false;

    // The day figures go through a work table and three joined updates, so
    // the work is a few statements however many days there are.
    const QString dt = db.dialect().columnType(ColumnDef{"x", ColumnType::DateTime, 0, false, false, {}, {}});
    // The table is dropped first because CREATE would fail if a table of that name were left over.
    db.exec("DROP TABLE IF EXISTS qelvan_day_summary");
    db.exec("CREATE TEMPORARY TABLE qelvan_day_summary (PersonID integer, DayStart " + dt + ", DayEnd " + dt
        + ", Entitled integer, Sick integer, Unpaid integer, Mission integer, LeaveTime " + dt
        + ", HasLeaveTime integer, HourlyMission integer)");
    {
        BatchInsert work(db, "qelvan_day_summary",
            {"PersonID", "DayStart", "DayEnd", "Entitled", "Sick", "Unpaid", "Mission", "LeaveTime",
                "HasLeaveTime", "HourlyMission"});
        // Each map entry becomes a row covering [day, day + 1), which matches IOFILEREPORT rows
        // through MDate.
        for (const auto& [key, f] : days)
            work.add({key.first, db.dateTimeParam(static_cast<double>(key.second)),
                db.dateTimeParam(static_cast<double>(key.second + 1)), f.entitled ? 1 : 0, f.sick ? 1 : 0,
                f.unpaid ? 1 : 0, f.mission ? 1 : 0, db.dateTimeParam(f.leaveMinutes / 1440.0),
                f.hasLeaveMinutes ? 1 : 0, f.hourlyMission ? 1 : 0});
        work.flush();
    }
    const QString join = " FROM qelvan_day_summary t WHERE IOFILEREPORT.PersonID = t.PersonID "
                         "AND IOFILEREPORT.MDate >= t.DayStart AND IOFILEREPORT.MDate < t.DayEnd";
    db.exec("UPDATE IOFILEREPORT SET MorkhasiRoozaneh = t.Entitled, MorkhasiEstelaji = t.Sick, "
            "MorkhasiBeHoghoogh = t.Unpaid, MamooriatRoozaneh = t.Mission"
        + join);
    // Only days that had hourly leave records are changed, so every other row keeps the zero set
    // by the reset.
    db.exec("UPDATE IOFILEREPORT SET MorkhasiSaati = t.LeaveTime" + join + " AND t.HasLeaveTime = 1");
    // Hourly mission rows copy their own Mamoryat, not a figure from the records.
    db.exec(
        "UPDATE IOFILEREPORT SET MamooriatSaati = IOFILEREPORT.Mamoryat" + join + " AND t.HourlyMission = 1");
    db.exec("DROP TABLE qelvan_day_summary");
    if (stopped())
        return false;

    // These run after the joined updates, so rows flagged 2 end with their own figures whatever
    // the records gave.
    QSqlQuery fromLeave = db.prepare(
        "UPDATE IOFILEREPORT SET MorkhasiSaati = MorEstehgagi WHERE IsHourMorkhasi = 2 AND " + inRange);
    bindAll(fromLeave, rangeValues);
    Database::run(fromLeave);
    QSqlQuery fromMission = db.prepare(
        "UPDATE IOFILEREPORT SET MamooriatSaati = Mamoryat WHERE IsHourMamoriat = 2 AND " + inRange);
    bindAll(fromMission, rangeValues);
    Database::run(fromMission);
    if (stopped())
        return false;
    tx.commit();
    return true;
}

} // namespace qelvan::calc
