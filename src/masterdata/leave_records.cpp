/*
 * Checks and lists leave and mission records, which share one column layout in two tables and
 * differ by the AbsenceKind the service is built with. check() normalises every column of a record
 * and, for hourly leave, fills its break minutes from the employee's shift. For leave only, it
 * then tests overlap with the employee's other records and the kind's allowance in each month or
 * year the record touches. Dates are Jalali text turned into day numbers for comparison and
 * periods; times are minutes turned into clock text.
 */
#include "masterdata/leave_records.h"

#include "calendar/jalali_day_number.h"
#include "core/clock_time.h"
#include "db/database.h"

#include <QSqlQuery>

#include <algorithm>

namespace qelvan::masterdata {

namespace {

// Start and end date columns, used by index in check and in the two leave checks.
constexpr const char* kDateColumns[] = {"MAMORYATFROMDATE", "MAMORYATTODATE"};

// Only the kind column and the break column name differ between the leave and mission tables.
QStringList recordColumns(const AbsenceKind& kind)
{
    return {"PERSONELSID", kind.kindColumn, "MAMORYATFROMDATE", "MAMORYATTODATE", "MAMORYATFROMH",
        "MAMORYATTOH", "IsHour", "AzDate", "ToDate", kind.kasrColumn, "tozih"};
}

// Anything not a whole number gives 0, which callers treat as no id.
int whole(const QVariant& value)
{
    bool ok = false;
    const int n = value.toString().trimmed().toInt(&ok);
    return ok ? n : 0;
}

bool exists(db::Database& db, const QString& table, const QString& key, int id)
{
    QSqlQuery q = db.prepare("SELECT COUNT(*) FROM " + table + " WHERE " + key + " = ?");
    q.addBindValue(id);
    db::Database::run(q);
    return q.next() && q.value(0).toInt() > 0;
}

// Nothing typed: NULL, blanks or the empty mask of a date box.
bool blankDate(const QVariant& value)
{
    return IsBlankDate(value.toString().toStdString());
}

// A stored or typed date as its day number; empty when it is no date.
std::optional<int32_t> dayOf(const QVariant& value)
{
    if (blankDate(value))
        return std::nullopt;
    // Text that is no valid date yields nullopt here, unlike requiredDay, which throws.
    return TryJalaliToDayNumber(value.toString().trimmed().toStdString());
}

int32_t requiredDay(const QVariant& value)
{
    // Blank and malformed dates are refused with different messages.
    if (blankDate(value))
        throw UserError(kNoRecordDateMessage);
    const auto day = dayOf(value);
    if (!day)
        throw UserError(std::string(kWrongDateMessage), value.toString().toStdString());
    return *day;
}

QString dateText(int32_t day)
{
    return QString::fromStdString(DayNumberToJalali(day));
}

int requiredMinutes(const QVariant& value)
{
    // Typed times must parse strictly; minutesOf below reads stored values leniently instead.
    const auto t = ReadTimeStrict(value.toString().toStdString());
    if (!t)
        throw UserError(kWrongTimeMessage, value.toString().toStdString());
    return static_cast<int>(*t / kMinute);
}

int minutesOf(const QVariant& value)
{
    return static_cast<int>(ReadTimeLenient(value.toString().toStdString()) / kMinute);
}

QString hhmm(int minutes)
{
    return QString::fromStdString(TimeText(minutes * kMinute));
}

// A bit as stored (0 / 1, NULL) or as handed over (bool, "1", "true").
bool flag(const QVariant& value)
{
    const QString text = value.toString().trimmed().toLower();
    return text == "1" || text == "true";
}

// A stored record as the checks read it.
struct Span {
    int32_t first = 0;
    int32_t last = 0;
    bool hourly = false;
    int from = 0; // minutes, hourly only
    int to = 0;
};

// The months (monthly kind) or years a day range touches, each as its first
// and last day.
std::vector<std::pair<int32_t, int32_t>> periodsOf(int32_t first, int32_t last, bool monthly)
{
    // Each period is whole, not clipped to the range. Example, monthly: the 20th of month 1 to the
    // 5th of month 2 gives two pairs, all of month 1 and all of month 2; yearly, the same range
    // gives its year once. The loop jumps to the day after each period's end.
    std::vector<std::pair<int32_t, int32_t>> periods;
    for (int32_t day = first; day <= last;) {
        const JalaliDate d = DecodeJalaliDay(day);
        const int32_t start = *EncodeJalaliDay(d.year, monthly ? d.month : 1, 1);
        const int32_t end = monthly ? start + JalaliMonthLength(d.year, d.month) - 1
                                    : *EncodeJalaliDay(d.year + 1, 1, 1) - 1;
        periods.emplace_back(start, end);
        day = end + 1;
    }
    return periods;
}

} // namespace

const AbsenceKind& LeaveRecords()
{
    // The leave flag set to true makes check fill break minutes and run the overlap and limit
    // checks; missions get false.
    static const AbsenceKind kind{"IOMORKHASI", "MORKHASIKINDID", "IOMORKHASIKIND", "MORKHASIKINDID", "Kasr",
        kNoLeaveKindMessage, true};
    return kind;
}

const AbsenceKind& MissionRecords()
{
    static const AbsenceKind kind{"IOMAMORYAT", "MAMORIYATKINDID", "IOMAMORIYATKIND", "MAMORIYATKINDID",
        "kasr", kNoMissionKindMessage, false};
    return kind;
}

AbsenceRecordService::AbsenceRecordService(db::Database& db, const AbsenceKind& kind)
    : services::TableService(
        db, {kind.table, "MAMORYATID", recordColumns(kind), "MAMORYATFROMDATE, MAMORYATID"})
    , kind_(kind)
{
}

int AbsenceRecordService::personByCode(const QString& code) const
{
    const QString typed = code.trimmed();
    if (typed.isEmpty())
        return 0;
    // Example: "123" is tried as typed, then as "00000123"; a code longer than eight characters
    // keeps its last eight. The lowest PERSONELSID with the code wins, and 0 means no employee.
    for (const QString& candidate : {typed, QString("00000000" + typed).right(8)}) {
        QSqlQuery q = database().prepare(
            "SELECT PERSONELSID FROM IOPERSONELS WHERE PERSONELSCODE = ? ORDER BY PERSONELSID");
        q.addBindValue(candidate);
        db::Database::run(q);
        if (q.next())
            return q.value(0).toInt();
    }
    return 0;
}

QList<services::Record> AbsenceRecordService::list(int personId, const QString& from, const QString& to) const
{
    QString sql
        = QString("SELECT R.MAMORYATID, R.PERSONELSID, R.%1, R.MAMORYATFROMDATE, R.MAMORYATTODATE, "
                  "R.MAMORYATFROMH, R.MAMORYATTOH, R.IsHour, R.%2, R.tozih, K.%3, "
                  "P.PERSONELSCODE, P.PERSONELSFIRSTNAME, P.PERSONELSLASTNAMES FROM %4 R "
                  "LEFT JOIN %5 K ON K.%6 = R.%1 LEFT JOIN IOPERSONELS P ON P.PERSONELSID = "
                  "R.PERSONELSID WHERE 1 = 1")
              .arg(kind_.kindColumn, kind_.kasrColumn, kind_.leave ? "MORKHASIKINDNAME" : "MAMORIYATKINDNAME",
                  kind_.table, kind_.kindTable, kind_.kindKey);
    QVariantList values;
    if (personId > 0) {
        sql += " AND R.PERSONELSID = ?";
        values << personId;
    }
    // A record is listed when its range overlaps from..to: its end, or its start when it has no
    // end, is not before from, and its start is not after to. Dates compare as stored text.
    if (!from.isEmpty()) {
        sql += " AND COALESCE(R.MAMORYATTODATE, R.MAMORYATFROMDATE) >= ?";
        values << from;
    }
    if (!to.isEmpty()) {
        sql += " AND R.MAMORYATFROMDATE <= ?";
        values << to;
    }
    QSqlQuery q = database().prepare(sql + " ORDER BY R.MAMORYATFROMDATE, R.MAMORYATFROMH, R.MAMORYATID");
    for (const QVariant& v : values)
        q.addBindValue(v);
    db::Database::run(q);
    QList<services::Record> rows;
    // The first twelve selected columns map to these names in order; columns 12 and 13 are the
    // first and last name.
    const QStringList names{"MAMORYATID", "PERSONELSID", kind_.kindColumn, "MAMORYATFROMDATE",
        "MAMORYATTODATE", "MAMORYATFROMH", "MAMORYATTOH", "IsHour", kind_.kasrColumn, "tozih", "KindName",
        "PERSONELSCODE"};
    while (q.next()) {
        services::Record r;
        for (int i = 0; i < names.size(); ++i)
            r.insert(names[i], q.value(i));
        // PersonName is the last name, then the first name, trimmed when either is missing.
        r.insert("PersonName", (q.value(13).toString() + " " + q.value(12).toString()).trimmed());
        rows << r;
    }
    return rows;
}

void AbsenceRecordService::check(services::Record& record, bool)
{
    // The checks run in the order kind, employee, dates, times, and nothing is written back into
    // the record until all of them pass.
    const int kindId = whole(record.value(kind_.kindColumn));
    if (kindId <= 0 || !exists(database(), kind_.kindTable, kind_.kindKey, kindId))
        throw UserError(kind_.noKindMessage);
    const int person = whole(record.value("PERSONELSID"));
    if (person <= 0 || !exists(database(), "IOPERSONELS", "PERSONELSID", person))
        throw UserError(kNoPersonMessage);
    const bool hourly = flag(record.value("IsHour"));
    const int32_t first = requiredDay(record.value(kDateColumns[0]));
    // An hourly record is of one date; a daily one without an end is of one day.
    const int32_t last = hourly || blankDate(record.value(kDateColumns[1]))
        ? first
        : requiredDay(record.value(kDateColumns[1]));
    // Example: a daily record from day 10 to day 8 is refused; an hourly record takes its start as
    // its end whatever end was typed.
    if (last < first)
        throw UserError(kDateOrderMessage);
    int from = 0;
    int to = 0;
    if (hourly) {
        from = requiredMinutes(record.value("MAMORYATFROMH"));
        to = requiredMinutes(record.value("MAMORYATTOH"));
        // Equal times pass; only an end before the start is refused.
        if (to < from)
            throw UserError(kTimeOrderMessage);
    }

    // Both date columns are rewritten from day numbers, so the end is always filled; for daily
    // records from and to stay 0.
    record.insert(kind_.kindColumn, kindId);
    record.insert("PERSONELSID", person);
    record.insert("IsHour", hourly ? 1 : 0);
    record.insert(kDateColumns[0], dateText(first));
    record.insert(kDateColumns[1], dateText(last));
    record.insert("MAMORYATFROMH", hhmm(from));
    record.insert("MAMORYATTOH", hhmm(to));
    record.insert("AzDate", database().dateTimeParam(DayNumberToDateTime(first)));
    record.insert("ToDate", database().dateTimeParam(DayNumberToDateTime(last)));
    record.insert("tozih", record.value("tozih").toString().trimmed());
    // Break minutes apply to hourly leave only; daily leave and missions store 0.
    record.insert(kind_.kasrColumn,
        kind_.leave && hourly ? breakMinutes(person, dateText(first), hhmm(from), hhmm(to)) : 0);
    // Missions are not checked for overlap or allowance.
    if (!kind_.leave)
        return;
    checkOverlap(record);
    checkLimits(record);
}

// Two records of one employee collide when their dates share a day and
// either is daily, or, both hourly, when their times overlap; touching ends
// do not.
void AbsenceRecordService::checkOverlap(const services::Record& record) const
{
    QSqlQuery q = database().prepare("SELECT MAMORYATFROMH, MAMORYATTOH, IsHour FROM " + kind_.table
        + " WHERE PERSONELSID = ? AND MAMORYATID <> ? AND MAMORYATFROMDATE <= ? "
          "AND COALESCE(MAMORYATTODATE, MAMORYATFROMDATE) >= ?");
    q.addBindValue(record.value("PERSONELSID"));
    // A record without an id binds 0 here, leaving only a row with id 0 excluded.
    q.addBindValue(whole(record.value("MAMORYATID")));
    // A stored record shares a day when its start is not after this end and its end (or start) is
    // not before this start.
    q.addBindValue(record.value(kDateColumns[1]));
    q.addBindValue(record.value(kDateColumns[0]));
    db::Database::run(q);
    const bool hourly = record.value("IsHour").toInt() == 1;
    const int from = minutesOf(record.value("MAMORYATFROMH"));
    const int to = minutesOf(record.value("MAMORYATTOH"));
    while (q.next()) {
        if (!hourly || !flag(q.value(2)))
            throw UserError(kLeaveOverlapMessage);
        // Example: 08:00-10:00 and 10:00-12:00 touch and pass; 08:00-10:30 and 10:00-12:00
        // collide.
        if (from < minutesOf(q.value(1)) && minutesOf(q.value(0)) < to)
            throw UserError(kLeaveOverlapMessage);
    }
}

// The kind's allowance holds in every month (or year) the record touches:
// the records of the employee and kind in that period, this one included,
// are counted, and their minutes summed (a daily record 480 for each of its
// days in the period).
void AbsenceRecordService::checkLimits(const services::Record& record) const
{
    QSqlQuery k = database().prepare(
        "SELECT unit, permitTime, permitQty, transferTime, transferQty, MORKHASIKINDNAME FROM IOMORKHASIKIND "
        "WHERE MORKHASIKINDID = ?");
    k.addBindValue(record.value(kind_.kindColumn));
    db::Database::run(k);
    if (!k.next())
        throw UserError(kind_.noKindMessage);
    // unit 1 is monthly; any other unit counts per year.
    const bool monthly = whole(k.value(0)) == 1;
    const int permitTime = whole(k.value(1));
    const int permitQty = whole(k.value(2));
    const bool transferTime = whole(k.value(3)) != 0;
    const bool transferQty = whole(k.value(4)) != 0;
    const QString kindName = k.value(5).toString().trimmed();
    // Which setting of the kind refused, so the clerk knows what to fix.
    auto limitDetail = [&](const char* field, int64_t allowed, const char* unit) {
        const QString where = QString("«%1» نوع مرخصي «%2» در پنجره «تعاريف مرخصي»").arg(field, kindName);
        // A zero allowance refuses every record, since the count is always at least 1.
        if (allowed == 0)
            return (where + " صفر يا خالي است: هيچ مرخصي از اين نوع پذيرفته نمي شود").toStdString();
        return (where + QString(": %1 %2 در هر %3").arg(allowed).arg(unit, monthly ? "ماه" : "سال"))
            .toStdString();
    };

    auto minutesIn = [](const Span& s, int32_t start, int32_t end) -> int64_t {
        const int32_t a = std::max(s.first, start);
        const int32_t b = std::min(s.last, end);
        if (b < a)
            return 0;
        // Daily spans are clipped to the period and counted per day; an hourly span counts its
        // full minutes when its date lies in the period.
        return s.hourly ? s.to - s.from : int64_t(kDailyLeaveMinutes) * (b - a + 1);
    };
    Span self{JalaliToDayNumber(record.value(kDateColumns[0]).toString().toStdString()),
        JalaliToDayNumber(record.value(kDateColumns[1]).toString().toStdString()),
        record.value("IsHour").toInt() == 1, minutesOf(record.value("MAMORYATFROMH")),
        minutesOf(record.value("MAMORYATTOH"))};

    for (const auto& [start, end] : periodsOf(self.first, self.last, monthly)) {
        QSqlQuery q = database().prepare("SELECT MAMORYATFROMDATE, COALESCE(MAMORYATTODATE, "
                                         "MAMORYATFROMDATE), MAMORYATFROMH, MAMORYATTOH, "
                                         "IsHour FROM "
            + kind_.table + " WHERE PERSONELSID = ? AND " + kind_.kindColumn
            + " = ? AND MAMORYATID <> ? AND MAMORYATFROMDATE <= ? AND COALESCE(MAMORYATTODATE, "
              "MAMORYATFROMDATE) >= ?");
        q.addBindValue(record.value("PERSONELSID"));
        q.addBindValue(record.value(kind_.kindColumn));
        q.addBindValue(whole(record.value("MAMORYATID")));
        q.addBindValue(dateText(end));
        q.addBindValue(dateText(start));
        db::Database::run(q);
        // The count starts at 1 for this record; the query excludes its stored row by id.
        int count = 1;
        int64_t used = minutesIn(self, start, end);
        while (q.next()) {
            ++count;
            const auto first = dayOf(q.value(0));
            const auto last = dayOf(q.value(1));
            // A stored record with an unreadable date still counts as a use but adds no minutes.
            if (!first || !last)
                continue;
            used += minutesIn(
                Span{*first, *last, flag(q.value(4)), minutesOf(q.value(2)), minutesOf(q.value(3))}, start,
                end);
        }
        // Allowances carried to later periods grow with the month of the record's end.
        const int month = DecodeJalaliDay(std::min(self.last, end)).month;
        // Example: permitTime 600 with transferTime set, for a record ending in month 3, allows
        // 1800 minutes; without transfer it stays 600. For a yearly kind the month is that of the
        // record's last day within the period.
        const int64_t allowedTime = int64_t(permitTime) * (transferTime ? month : 1);
        const int64_t allowedQty = int64_t(permitQty) * (transferQty ? month : 1);
        // The count is checked before the minutes, so too many uses is reported first.
        if (count > allowedQty)
            throw UserError(kLeaveCountMessage, limitDetail("دفعات مجاز", allowedQty, "بار"));
        if (used > allowedTime)
            throw UserError(kLeaveTimeMessage, limitDetail("ساعت مجاز", allowedTime, "دقيقه"));
    }
}

// The minutes of from..to inside the break of the employee's shift on that
// month and day: the first shift assigned whose calendar has the day.
int AbsenceRecordService::breakMinutes(
    int personId, const QString& date, const QString& from, const QString& to) const
{
    // Only month and day pick the calendar row, so any calendar of the shift with that month and
    // day matches, whatever its year.
    const JalaliDate d = DecodeJalaliDay(JalaliToDayNumber(date.toStdString()));
    QSqlQuery q = database().prepare(
        "SELECT SM.DIN_FROM, SM.DIN_TO FROM IOSHIFPERSONEL SP "
        "INNER JOIN IOSHIFTMASTER SM ON SM.SHIFT_NO = SP.SHIFT_NO "
        "INNER JOIN IOCALENDERDETAIL CD ON CD.CALENDERMASTERID = SM.calenderMasterID "
        "INNER JOIN IOSHIFTDETAIL SD ON SD.SHIFT_NO = SM.SHIFT_NO AND SD.DAY_KIND = "
        "CD.CALENDERDETAILIDAYTYPE "
        "WHERE SP.PERSONELSID = ? AND CD.CALENDERDETAILMONTH = ? AND CD.CALENDERDETAILIDAY = ? "
        "ORDER BY SP.SHIFPERSONELID, SD.ROW_ID");
    q.addBindValue(personId);
    q.addBindValue(d.month);
    q.addBindValue(d.day);
    db::Database::run(q);
    // Only the first row counts: the earliest assignment, then the lowest row of the shift detail;
    // no row or a blank DIN_FROM gives 0.
    if (!q.next() || q.value(0).toString().trimmed().isEmpty())
        return 0;
    // The result is the part of from..to inside DIN_FROM..DIN_TO, as OverlapMinutes computes it.
    return OverlapMinutes(ReadTimeLenient(from.toStdString()), ReadTimeLenient(to.toStdString()),
        ReadTimeLenient(q.value(0).toString().toStdString()),
        ReadTimeLenient(q.value(1).toString().toStdString()));
}

} // namespace qelvan::masterdata
