/*
 * Keeps the calendar tables: day kinds with their number, colour and holiday flag, and yearly
 * calendar headers whose saving fills IOCALENDERDETAIL with one row per day. CalendarService hooks
 * into the TableService save path in order: beforeSave guards the transaction, check normalises
 * the year and first day, afterWrite generates the days and the three generated kinds, and
 * beforeRemove deletes the days before their header goes. The free functions read calendars and
 * their days, and change day kinds one day at a time or by a repeating pattern over FDate day
 * numbers.
 */
#include "masterdata/calendars.h"

#include "calendar/jalali_day_number.h"
#include "db/batch_insert.h"
#include "db/database.h"

#include <QSqlQuery>

#include <tuple>

namespace qelvan::masterdata {

namespace {

services::StoredTable dayKindTable()
{
    services::StoredTable t{"IODAYKINDS", "DayKindID", {"DayKindText", "Holiday", "Color"}, {}};
    // DayKindID is flagged as typed: check() below reads the number from the record, validates it
    // and stores the clean integer back.
    t.keyTyped = true;
    return t;
}

// The year a calendar was stored with, or 0 when no header has this key; check() compares against
// it so a stored calendar keeps its year.
int storedYear(db::Database& db, const QVariant& key)
{
    QSqlQuery q = db.prepare("SELECT CALENDERMASTERYEAR FROM IOCALENDERMASTER WHERE CALENDERMASTERID = ?");
    q.addBindValue(key);
    db::Database::run(q);
    return q.next() ? q.value(0).toInt() : 0;
}

int generatedKind(int32_t dayNumber)
{
    // Weekday 5 and 6 are Thursday and Friday, matching FirstDayNames where 0 is Saturday; every
    // other day gets the ordinary kind.
    switch (JalaliWeekday(dayNumber)) {
    case 5:
        return kThursdayDayKind;
    case 6:
        return kFridayDayKind;
    default:
        return kOrdinaryDayKind;
    }
}

// The kinds generation writes, added when the organisation has not defined
// them yet: without them the calculation finds no kind for any day.
void ensureGeneratedKinds(db::Database& db)
{
    // Each entry is id, text, holiday flag and colour; of the three, only the Friday kind starts
    // as a holiday.
    const std::tuple<int, const char*, int, int> kinds[] = {{kOrdinaryDayKind, "روز عادي", 0, 0xFFFFFF},
        {kFridayDayKind, "جمعه", 1, 0x0000FF}, {kThursdayDayKind, "پنجشنبه", 0, 0xEAEAEA}};
    for (const auto& [id, text, holiday, color] : kinds) {
        QSqlQuery found = db.prepare("SELECT COUNT(*) FROM IODAYKINDS WHERE DayKindID = ?");
        found.addBindValue(id);
        db::Database::run(found);
        // A kind that already exists keeps the organisation's text, colour and holiday flag; only
        // missing ids are inserted, and those are marked Internal.
        if (found.next() && found.value(0).toInt() > 0)
            continue;
        QSqlQuery add = db.prepare("INSERT INTO IODAYKINDS (DayKindID, DayKindText, Internal, Color, "
                                   "Holiday) VALUES (?, ?, 1, ?, ?)");
        add.addBindValue(id);
        add.addBindValue(QString(text));
        add.addBindValue(color);
        add.addBindValue(holiday);
        db::Database::run(add);
    }
}

// One row per day of the year, in date order.
void generateDays(db::Database& db, const QVariant& calendarId, int year)
{
    // The year runs from day 1 of month 1 up to, but not including, day 1 of the next year, so a
    // leap year gets its extra day with no special case; a year the day numbering cannot encode is
    // refused as a wrong date.
    const std::optional<int32_t> first = EncodeJalaliDay(year, 1, 1);
    const std::optional<int32_t> next = EncodeJalaliDay(year + 1, 1, 1);
    if (!first || !next)
        throw UserError(std::string(kWrongDateMessage), "year " + std::to_string(year));
    db::BatchInsert days(db, "IOCALENDERDETAIL",
        {"CALENDERMASTERID", "CALENDERDETAILIDAYTYPE", "CALENDERDETAILIDAY", "CALENDERDETAILMONTH", "FDate"});
    for (int32_t x = *first; x < *next; ++x) {
        const JalaliDate d = DecodeJalaliDay(x);
        days.add({calendarId, generatedKind(x), d.day, d.month, x});
    }
    // The batch is flushed before the kinds are ensured, so every day row has been written by the
    // time generateDays returns.
    days.flush();
    ensureGeneratedKinds(db);
}

} // namespace

const QStringList& FirstDayNames()
{
    static const QStringList names{"شنبه", "يکشنبه", "دوشنبه", "سه شنبه", "چهارشنبه", "پنجشنبه", "جمعه"};
    return names;
}

DayKindService::DayKindService(db::Database& db)
    : services::TableService(db, dayKindTable())
{
}

void DayKindService::check(services::Record& record, bool isNew)
{
    bool ok = false;
    // Surrounding blanks are dropped before the number is read; an empty box or "12a" is refused,
    // and a number outside 0 to 255 is refused next.
    const int id = record.value("DayKindID").toString().trimmed().toInt(&ok);
    if (!ok)
        throw UserError("ترتيب نوع روز را به صورت عدد وارد نماييد");
    if (id < 0 || id > 255)
        throw UserError("ترتيب نوع روز بايد عددي از 0 تا 255 باشد");
    record.insert("DayKindID", id);
    const QString text = record.value("DayKindText").toString().trimmed();
    if (text.isEmpty())
        throw UserError("عنوان نوع روز را وارد نماييد");
    record.insert("DayKindText", text);
    // Holiday is stored as 0 or 1 whatever value arrived.
    record.insert("Holiday", record.value("Holiday").toBool() ? 1 : 0);
    // A new kind whose colour was not chosen is white: black hid its days.
    const QVariant colour = record.value("Color");
    // A null or empty colour gets the default; any other value is read with toInt, so non-numeric
    // text gives 0.
    record.insert(
        "Color", colour.isNull() || colour.toString().isEmpty() ? kDefaultDayKindColor : colour.toInt());
    // The duplicate test runs only for new kinds, so editing a kind never collides with its own
    // stored row.
    if (isNew) {
        QSqlQuery q = database().prepare("SELECT COUNT(*) FROM IODAYKINDS WHERE DayKindID = ?");
        q.addBindValue(id);
        db::Database::run(q);
        if (q.next() && q.value(0).toInt() > 0)
            throw UserError(QString("نوع روزي با ترتيب %1 وجود دارد").arg(id).toStdString());
    }
}

int CalendarYear(const QString& typed)
{
    // Example: " 99 " becomes "1399" and gives 1399; "1402" gives 1402; "402" gives 0, and so does
    // "13x9" because toInt fails.
    QString text = typed.trimmed();
    if (text.size() == 2)
        text = "13" + text;
    else if (text.size() != 4)
        return 0;
    bool ok = false;
    const int year = text.toInt(&ok);
    return ok ? year : 0;
}

CalendarService::CalendarService(db::Database& db)
    : services::TableService(db,
        {"IOCALENDERMASTER", "CALENDERMASTERID", {"CALENDERMASTERYEAR", "CALENDERMASTERNAME", "FIRSTDAY"},
            "CALENDERMASTERYEAR, CALENDERMASTERID"})
{
}

QVariant CalendarService::addWithin(services::Record& record)
{
    // joining_ is what beforeSave reads to allow a new calendar inside an open transaction; it is
    // cleared on both the normal and the exception path, so a later plain save is refused again.
    joining_ = true;
    try {
        const QVariant key = save(record, true);
        joining_ = false;
        return key;
    } catch (...) {
        joining_ = false;
        throw;
    }
}

// Only new headers are guarded; an edit writes no day rows, so it may run inside any transaction.
void CalendarService::beforeSave(const services::Record&, bool isNew)
{
    // The days of a new year must land with their header or not at all; inside
    // someone else's transaction that cannot be promised.
    if (isNew && database().inTransaction() && !joining_)
        throw UserError(kCalendarBusyMessage);
}

void CalendarService::check(services::Record& record, bool isNew)
{
    // For an existing calendar the normalised year must equal the stored one; the refusal is an
    // UndoingRefusal rather than a UserError.
    const int year = CalendarYear(record.value("CALENDERMASTERYEAR").toString());
    if (!isNew && year != storedYear(database(), record.value("CALENDERMASTERID")))
        throw services::UndoingRefusal(kYearUnchangeableMessage);
    record.insert("CALENDERMASTERYEAR", year);
    record.insert("CALENDERMASTERNAME", record.value("CALENDERMASTERNAME").toString().trimmed());
    bool ok = false;
    // Example: a blank FIRSTDAY is stored as 0; "3" is stored as 3; "7" or "x" is refused.
    const int firstDay = record.value("FIRSTDAY").toString().toInt(&ok);
    if (!record.value("FIRSTDAY").toString().trimmed().isEmpty() && (!ok || firstDay < 0 || firstDay > 6))
        throw UserError("روز اول سال بايد عددي از 0 (شنبه) تا 6 (جمعه) باشد");
    record.insert("FIRSTDAY", ok ? firstDay : 0);
}

void CalendarService::afterWrite(const services::Record& record, const QVariant& key, bool isNew)
{
    // Only a new header generates days; an edit leaves the existing day rows as they are.
    if (!isNew)
        return;
    try {
        // A failure during generation gets the save-failed text put before its message, keeps its
        // detail, and is rethrown so the save as a whole fails.
        generateDays(database(), key, record.value("CALENDERMASTERYEAR").toInt());
    } catch (const UserError& e) {
        throw UserError(std::string(kCalendarSaveFailedMessage) + "\n\r" + e.message(), e.detail());
    }
}

void CalendarService::beforeRemove(const QVariant& key)
{
    // The day rows are deleted by their header id before the header itself is removed.
    QSqlQuery q = database().prepare("DELETE FROM IOCALENDERDETAIL WHERE CALENDERMASTERID = ?");
    q.addBindValue(key);
    db::Database::run(q);
}

QList<CalendarSummary> ListCalendars(db::Database& db)
{
    // The day count comes from a correlated subquery, so a header whose days are missing is listed
    // with 0 days.
    QSqlQuery q
        = db.prepare("SELECT M.CALENDERMASTERID, M.CALENDERMASTERYEAR, M.CALENDERMASTERNAME, M.FIRSTDAY, "
                     "(SELECT COUNT(*) FROM IOCALENDERDETAIL D WHERE D.CALENDERMASTERID = "
                     "M.CALENDERMASTERID) FROM IOCALENDERMASTER M ORDER BY M.CALENDERMASTERYEAR, "
                     "M.CALENDERMASTERID");
    db::Database::run(q);
    QList<CalendarSummary> list;
    while (q.next())
        list << CalendarSummary{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(),
            q.value(3).toInt(), q.value(4).toInt()};
    return list;
}

QList<CalendarDay> LoadCalendarDays(db::Database& db, int calendarId, int month)
{
    // Any month outside 1 to 12, such as the default 0, loads the whole calendar.
    const bool oneMonth = month >= 1 && month <= 12;
    QSqlQuery q = db.prepare("SELECT FDate, CALENDERDETAILMONTH, CALENDERDETAILIDAY, CALENDERDETAILIDAYTYPE "
                             "FROM IOCALENDERDETAIL WHERE CALENDERMASTERID = ?"
        + QString(oneMonth ? " AND CALENDERDETAILMONTH = ?" : "") + " ORDER BY FDate");
    q.addBindValue(calendarId);
    if (oneMonth)
        q.addBindValue(month);
    db::Database::run(q);
    QList<CalendarDay> days;
    while (q.next())
        days << CalendarDay{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()};
    return days;
}

int SetDayKind(db::Database& db, int calendarId, int32_t dayNumber, int kind)
{
    QSqlQuery q = db.prepare(
        "UPDATE IOCALENDERDETAIL SET CALENDERDETAILIDAYTYPE = ? WHERE CALENDERMASTERID = ? AND FDate = ?");
    q.addBindValue(kind);
    q.addBindValue(calendarId);
    q.addBindValue(dayNumber);
    db::Database::run(q);
    // Returns 0 when the calendar has no row for that day number.
    return q.numRowsAffected();
}

int ApplyToSameWeekday(db::Database& db, int calendarId, int32_t dayNumber, int kind)
{
    // The start is lowered to the weekday residue (0 to 6), so with the FDate >= condition every
    // day of the calendar on that weekday changes, earlier ones included. Example: day 100 gives
    // residue 2 with period 7, matching 100, 107 and also 93, 86 and so on.
    return ApplyEveryPeriod(db, calendarId, dayNumber % 7, 7, kind);
}

int ApplyEveryPeriod(db::Database& db, int calendarId, int32_t dayNumber, int period, int kind)
{
    // The range check also keeps the period from being 0, so FDate % period never divides by zero.
    if (period < 1 || period > 366)
        throw UserError(kRepeatPeriodMessage);
    QSqlQuery q
        = db.prepare("UPDATE IOCALENDERDETAIL SET CALENDERDETAILIDAYTYPE = ? WHERE CALENDERMASTERID = ? "
                     "AND (FDate % ?) = ? AND FDate >= ?");
    q.addBindValue(kind);
    q.addBindValue(calendarId);
    q.addBindValue(period);
    // Example: day 1000 with period 10 binds residue 0 and start 1000, so days 1000, 1010, 1020
    // and so on change, and days before 1000 keep their kind.
    q.addBindValue(dayNumber % period);
    q.addBindValue(dayNumber);
    db::Database::run(q);
    return q.numRowsAffected();
}

int ReadRepeatPeriod(const QString& text)
{
    bool ok = false;
    // Blanks around the number are ignored; "0", "367" or "abc" throw the same message
    // ApplyEveryPeriod uses.
    const int period = text.trimmed().toInt(&ok);
    if (!ok || period < 1 || period > 366)
        throw UserError(kRepeatPeriodMessage);
    return period;
}

} // namespace qelvan::masterdata
