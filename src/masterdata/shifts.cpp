/*
 * Checks and normalises shifts, their time rows, their coefficient bands and an employee's
 * single-day shifts before the service base classes store them. Shared helpers read record fields
 * as trimmed text, whole numbers or 0/1 flags, and rewrite every time field to HH:MM or null
 * through NormalisedClock. ShiftService checks the header and then its detail rows, drops wholly
 * blank rows, and deletes a shift's bands when the shift is removed. BandService and
 * ShiftDayService work on one shift or employee set beforehand, and refuse every record when that
 * one does not exist.
 */
#include "masterdata/shifts.h"

#include "calendar/jalali_day_number.h"
#include "core/clock_time.h"
#include "db/database.h"

#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace qelvan::masterdata {

namespace {

// These are the detail row's stored columns, and also the set tested when deciding whether a row
// is wholly blank.
const QStringList kRowColumns{"ROW_ID", "DAY_KIND", "H_ENT1", "H_EXT1", "H_ENT2", "H_EXT2", "TimeInFrom",
    "TimeInTo", "TimeOutFrom", "TimeOutTo", "CheckRound"};

services::StoredTable shiftTable()
{
    // The user types the SHIFT_NO key (keyTyped), and every ShiftTimeFields column is appended
    // after the fixed columns.
    services::StoredTable t{"IOSHIFTMASTER", "SHIFT_NO",
        {"DESCRIPT", "HAS_HOLIDAY", "IsLoopShift", "PERIOD_PRG", "CalenderName", "calenderMasterID",
            "MaxLateMonth", "MaxSoonMonth", "IsHourShift", "IsDayShift", "HHasWorkDay", "ForgetTime",
            "IfGheybat"},
        {}};
    for (const ShiftTimeField& f : ShiftTimeFields())
        t.columns << f.column;
    t.keyTyped = true;
    return t;
}

// A null QVariant that still carries the given type.
QVariant nullOf(QMetaType::Type type)
{
    return QVariant(QMetaType(type));
}

std::string text(const QString& s)
{
    return s.toStdString();
}

// A NULL read from the database is no value, whatever its type says.
QString trimmed(const services::Record& r, const QString& column)
{
    const QVariant v = r.value(column);
    return v.isNull() ? QString() : v.toString().trimmed();
}

// A whole number or blank (nothing); anything else refused with the message.
std::optional<int> wholeNumber(const services::Record& r, const QString& column, const QString& refusal)
{
    // For example, ' 15 ' gives 15, an empty text or a NULL gives nothing, and '1.5' throws a
    // FieldRefusal on the column.
    const QString t = trimmed(r, column);
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok)
        throw services::FieldRefusal(column, text(refusal));
    return n;
}

// Text counts as 1 only when it is '1' or 'true' in any case, so 'yes' or '2' give 0. Other types
// give 1 for a non-zero number, and a null gives 0.
int flag(const services::Record& r, const QString& column)
{
    const QVariant v = r.value(column);
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed() == "1"
            || v.toString().trimmed().compare("true", Qt::CaseInsensitive) == 0;
    return v.toInt() != 0 ? 1 : 0;
}

// Each field is rewritten in place: a blank time becomes a typed null and a valid one its HH:MM
// form. The first bad time throws a refusal naming that field's caption, and later fields are left
// as they were.
void normaliseTimes(services::Record& r, const std::vector<ShiftTimeField>& fields)
{
    for (const ShiftTimeField& f : fields) {
        const std::optional<QString> t = NormalisedClock(trimmed(r, f.column), f.timeOfDay);
        if (!t)
            throw services::FieldRefusal(
                f.column, text(QString("%1 را به صورت ساعت و دقيقه (HH:mm) وارد کنيد").arg(f.caption)));
        r.insert(f.column, t->isEmpty() ? nullOf(QMetaType::QString) : QVariant(*t));
    }
}

// Runs a COUNT query with one bound value. It is true only when a row comes back with a count
// above zero.
bool exists(db::Database& db, const QString& sql, const QVariant& value)
{
    QSqlQuery q = db.prepare(sql);
    q.addBindValue(value);
    db::Database::run(q);
    return q.next() && q.value(0).toInt() > 0;
}

} // namespace

const QStringList& BandTypeNames()
{
    // The index is the stored Type, and the first, empty entry is kind 0. BandService accepts a
    // Type only below this list's size.
    static const QStringList names{
        "", "اضافه کار", "کسر کار", "تعطيل کار", "اضافه اول", "اضافه آخر", "تاخير", "تعجيل"};
    return names;
}

const std::vector<ShiftTimeField>& ShiftTimeFields()
{
    // Fields marked true are times of day, up to 23 hours; the rest are durations, up to 99 hours.
    static const std::vector<ShiftTimeField> fields{
        {"T_MIN_OVR1", "حداقل اضافه کار اول وقت"},
        {"T_MAX_OVR1", "حداکثر اضافه کار اول وقت"},
        {"T_MIN_OVR2", "حداقل اضافه کار آخروقت"},
        {"T_MAX_OVR2", "حداکثر اضافه کار آخروقت"},
        {"T_MIN_OVR3", "حداقل تعطيل کاري"},
        {"T_MAX_OVR3", "حداکثر تعطيل کاري"},
        {"T_FLOAT", "زمان شناور"},
        {"MAX_LATE", "تاخير مجاز در روز"},
        {"MAX_SOON", "تعجيل مجاز در روز"},
        {"DIN_FROM", "شروع زمان صرف غذا", true},
        {"DIN_TO", "پايان زمان صرف غذا", true},
        {"DIN_From_TH_Day", "شروع زمان صرف غذا پنجشنبه ها", true},
        {"DIN_To_TH_Day", "پايان زمان صرف غذا پنجشنبه ها", true},
        {"HWorkDay", "ميزان کارکرد روز"},
    };
    return fields;
}

const std::vector<ShiftTimeField>& ShiftRowTimeFields()
{
    static const std::vector<ShiftTimeField> fields{
        {"H_ENT1", "ورود اول", true},
        {"H_EXT1", "خروج اول", true},
        {"H_ENT2", "ورود دوم", true},
        {"H_EXT2", "خروج دوم", true},
        {"TimeInFrom", "ورود از", true},
        {"TimeInTo", "ورود تا", true},
        {"TimeOutFrom", "خروج از", true},
        {"TimeOutTo", "خروج تا", true},
    };
    return fields;
}

std::optional<QString> NormalisedClock(const QString& text, bool timeOfDay)
{
    // A masked box that was never typed into holds only its separator.
    if (QString(text).remove(':').trimmed().isEmpty())
        return QString();
    // ReadHoursMinutes gets 23 or 99 as the hour limit, and a result not on a whole minute is
    // refused. For example, '8:30' is 510 minutes, which is written as '08:30'.
    const auto millis = ReadHoursMinutes(text.trimmed().toStdString(), timeOfDay ? 23 : 99);
    if (!millis || *millis % kMinute != 0)
        return std::nullopt;
    const int minutes = int(*millis / kMinute);
    return QString("%1:%2").arg(minutes / 60, 2, 10, QChar('0')).arg(minutes % 60, 2, 10, QChar('0'));
}

// Time rows go to IOSHIFTDETAIL, linked to their shift by SHIFT_NO, with the kRowColumns columns.
ShiftService::ShiftService(db::Database& db)
    : services::MasterDetailService(db, shiftTable(), {"IOSHIFTDETAIL", "SHIFT_NO", kRowColumns, "ROW_ID"})
{
}

void ShiftService::checkMaster(services::Record& record, bool isNew)
{
    // The calendar is chosen by its name: that name goes with the shift.
    const std::optional<int> calendar
        = wholeNumber(record, "calenderMasterID", "تقويم کاري را از فهرست انتخاب کنيد");
    // Without a calendar, both the id and the name are stored as typed nulls. With one, an id that
    // has no calendar row is refused; otherwise the name is copied from the calendar table.
    QVariant calendarName = nullOf(QMetaType::QString);
    if (calendar) {
        QSqlQuery q = database().prepare(
            "SELECT CALENDERMASTERNAME FROM IOCALENDERMASTER WHERE CALENDERMASTERID = ?");
        q.addBindValue(*calendar);
        db::Database::run(q);
        if (!q.next())
            throw services::FieldRefusal("calenderMasterID", "تقويم کاري را از فهرست انتخاب کنيد");
        calendarName = q.value(0);
    }
    record.insert("calenderMasterID", calendar ? QVariant(*calendar) : nullOf(QMetaType::Int));
    record.insert("CalenderName", calendarName);

    // Refusals follow the order of the checks: calendar, name, a missing number, the number's
    // form, a taken number, then the name's length.
    const QString name = trimmed(record, "DESCRIPT");
    if (name.isEmpty())
        throw services::FieldRefusal("DESCRIPT", kNoShiftNameMessage);
    record.insert("DESCRIPT", name);
    if (trimmed(record, "SHIFT_NO").isEmpty())
        throw services::FieldRefusal("SHIFT_NO", kNoShiftNumberMessage);
    // HAS_HOLIDAY is set to 1 whatever the record held.
    record.insert("HAS_HOLIDAY", 1);

    // 0 stands for "no shift" in an employee's shift row.
    const std::optional<int> number = wholeNumber(record, "SHIFT_NO", kShiftNumberFormMessage);
    // Non-numeric text throws inside wholeNumber; zero or a negative number is refused here with
    // the same message.
    if (!number || *number <= 0)
        throw services::FieldRefusal("SHIFT_NO", kShiftNumberFormMessage);
    record.insert("SHIFT_NO", *number);
    // Only a new shift is checked against the existing numbers; an edited record is not.
    if (isNew && exists(database(), "SELECT COUNT(*) FROM IOSHIFTMASTER WHERE SHIFT_NO = ?", *number))
        throw services::FieldRefusal("SHIFT_NO", kShiftNumberTakenMessage);
    if (name.size() > 150)
        throw services::FieldRefusal("DESCRIPT", "نام شيفت بيش از 150 نويسه است");

    normaliseTimes(record, ShiftTimeFields());
    // The monthly allowances are whole minutes or null, and the message names which of the two
    // failed.
    for (const char* column : {"MaxLateMonth", "MaxSoonMonth"}) {
        const std::optional<int> minutes = wholeNumber(record, column,
            QString("%1 را به صورت دقيقه وارد کنيد")
                .arg(QString(column) == "MaxLateMonth" ? "تاخير مجاز در ماه" : "تعجيل مجاز در ماه"));
        record.insert(column, minutes ? QVariant(*minutes) : nullOf(QMetaType::Int));
    }
    // These flags are stored as 0 or 1, whatever form the editor gave them.
    for (const char* column : {"IsLoopShift", "IsHourShift", "IsDayShift", "HHasWorkDay", "PERIOD_PRG"})
        record.insert(column, flag(record, column));
    const std::optional<int> forget = wholeNumber(record, "ForgetTime", "نحوه فراموشي ثبت ساعت اشتباه است");
    // ForgetTime must be 0, 1 or 2 and IfGheybat 0 or 1; a blank stores 0 for both.
    if (forget && (*forget < 0 || *forget > 2))
        throw services::FieldRefusal("ForgetTime", "نحوه فراموشي ثبت ساعت اشتباه است");
    record.insert("ForgetTime", forget.value_or(0));
    const std::optional<int> absence = wholeNumber(record, "IfGheybat", "نحوه اعمال غيبت اشتباه است");
    if (absence && (*absence < 0 || *absence > 1))
        throw services::FieldRefusal("IfGheybat", "نحوه اعمال غيبت اشتباه است");
    record.insert("IfGheybat", absence.value_or(0));
}

// The valid day kinds are read once for all rows. The index advances only when a row is kept,
// because removing a row shifts the next one into its place: with rows A, blank, B, the blank at
// index 1 is removed and B is then checked at index 1.
void ShiftService::checkDetails(const services::Record&, QList<services::Record>& details)
{
    QSet<int> kinds;
    QSqlQuery q = database().prepare("SELECT DayKindID FROM IODAYKINDS");
    db::Database::run(q);
    while (q.next())
        kinds.insert(q.value(0).toInt());
    for (qsizetype i = 0; i < details.size();) {
        services::Record& r = details[i];
        // A row is blank when CheckRound is off and every other column is empty once colons are
        // removed, so a time box showing only a colon counts as empty.
        const bool blank = std::all_of(kRowColumns.begin(), kRowColumns.end(), [&](const QString& c) {
            return c == "CheckRound" ? flag(r, c) == 0
                                     : QString(trimmed(r, c)).remove(':').trimmed().isEmpty();
        });
        if (blank) {
            details.removeAt(i);
            continue;
        }
        // Each kept row needs a row number and a day kind, and the day kind must be one of the ids
        // read from IODAYKINDS.
        const std::optional<int> row
            = wholeNumber(r, "ROW_ID", "رديف مجوز ساعات تردد شيفت را به صورت عدد وارد کنيد");
        if (!row)
            throw services::FieldRefusal("ROW_ID", kNoRowIdMessage);
        r.insert("ROW_ID", *row);
        const std::optional<int> kind = wholeNumber(r, "DAY_KIND", kNoDayKindMessage);
        if (!kind)
            throw services::FieldRefusal("DAY_KIND", kNoDayKindMessage);
        if (!kinds.contains(*kind))
            throw services::FieldRefusal(
                "DAY_KIND", text(QString("نوع روزي با ترتيب %1 وجود ندارد").arg(*kind)));
        r.insert("DAY_KIND", *kind);
        normaliseTimes(r, ShiftRowTimeFields());
        r.insert("CheckRound", flag(r, "CheckRound"));
        ++i;
    }
}

// The base removal runs first; then the shift's bands in IOShiftsZaribs are deleted under the same
// key.
void ShiftService::beforeRemove(const QVariant& key)
{
    services::MasterDetailService::beforeRemove(key);
    QSqlQuery q = database().prepare("DELETE FROM IOShiftsZaribs WHERE SHIFT_NO = ?");
    q.addBindValue(key);
    db::Database::run(q);
}

// ZaribID is the key. SHIFT_NO is an ordinary stored column, which check fills from the chosen
// shift.
BandService::BandService(db::Database& db, int shift)
    : services::TableService(db,
        {"IOShiftsZaribs", "ZaribID",
            {"SHIFT_NO", "Type", "minT", "maxT", "Zarib", "Const", "IsPelekani", "tozih"}, {}})
    , shift_(shift)
{
}

QList<services::Record> BandService::load() const
{
    // Selects the key and the columns in that order and names each value by its column, so loaded
    // records carry the fields check works on. Only the chosen shift's rows are read, in ZaribID
    // order.
    const QStringList columns = QStringList{table().key} + table().columns;
    QSqlQuery q = database().prepare(
        "SELECT " + columns.join(", ") + " FROM IOShiftsZaribs WHERE SHIFT_NO = ? ORDER BY ZaribID");
    q.addBindValue(shift_);
    db::Database::run(q);
    QList<services::Record> rows;
    while (q.next()) {
        services::Record r;
        for (int i = 0; i < columns.size(); ++i)
            r.insert(columns[i], q.value(i));
        rows << r;
    }
    return rows;
}

void BandService::check(services::Record& record, bool)
{
    // A band needs a chosen shift that exists. With shift 0, or a shift that no longer exists,
    // every record is refused with one UserError rather than a field refusal.
    if (shift_ <= 0 || !exists(database(), "SELECT COUNT(*) FROM IOSHIFTMASTER WHERE SHIFT_NO = ?", shift_))
        throw UserError(kNoShiftChosenMessage);
    record.insert("SHIFT_NO", shift_);
    const std::optional<int> type = wholeNumber(record, "Type", "نوع ضريب اشتباه است");
    // Type must index BandTypeNames, 0 to 7 for its eight names; a blank stores 0.
    if (type && (*type < 0 || *type >= BandTypeNames().size()))
        throw services::FieldRefusal("Type", "نوع ضريب اشتباه است");
    record.insert("Type", type.value_or(0));
    // The Arabic decimal separator U+066B, '/' and ',' all become '.', so '1/5' and '1,5' read as
    // 1.5. A blank stores a typed null.
    const QString zarib
        = trimmed(record, "Zarib").replace(QChar(0x066B), '.').replace('/', '.').replace(',', '.');
    if (zarib.isEmpty()) {
        record.insert("Zarib", nullOf(QMetaType::Double));
    } else {
        bool ok = false;
        const double value = zarib.toDouble(&ok);
        if (!ok)
            throw services::FieldRefusal("Zarib", "ضريب را به صورت عدد وارد کنيد");
        record.insert("Zarib", value);
    }
    // minT, maxT and Const are read as durations of up to 99 hours, not as times of day.
    normaliseTimes(record, {{"minT", "از ساعت"}, {"maxT", "تا ساعت"}, {"Const", "مقدار ثابت"}});
    record.insert("IsPelekani", flag(record, "IsPelekani"));
    const QString remark = trimmed(record, "tozih");
    if (remark.size() > 200)
        throw services::FieldRefusal("tozih", "توضيحات بيش از 200 نويسه است");
    record.insert("tozih", remark.isEmpty() ? nullOf(QMetaType::QString) : QVariant(remark));
}

ShiftDayService::ShiftDayService(db::Database& db, int person)
    : services::TableService(
        db, {"IOShifPersonDay", "id", {"PersonelsId", "FDate", "ShiftMasterId", "Tozih"}, {}})
    , person_(person)
{
}

// FDate is a day number. Each record also gets the date as text under kDayDateField, empty when
// the day number is 0 or less.
QList<services::Record> ShiftDayService::load() const
{
    QSqlQuery q = database().prepare("SELECT id, PersonelsId, FDate, ShiftMasterId, Tozih FROM "
                                     "IOShifPersonDay WHERE PersonelsId = ? ORDER BY FDate, id");
    q.addBindValue(person_);
    db::Database::run(q);
    QList<services::Record> rows;
    while (q.next()) {
        const int day = q.value(2).toInt();
        rows << services::Record{{"id", q.value(0)}, {"PersonelsId", q.value(1)}, {"FDate", q.value(2)},
            {"ShiftMasterId", q.value(3)}, {"Tozih", q.value(4)},
            {kDayDateField, day > 0 ? QString::fromStdString(DayNumberToJalali(day)) : QString()}};
    }
    return rows;
}

void ShiftDayService::check(services::Record& record, bool)
{
    // An employee must be chosen, and must exist, before any single-day shift is checked.
    if (person_ <= 0
        || !exists(database(), "SELECT COUNT(*) FROM IOPERSONELS WHERE PERSONELSID = ?", person_))
        throw UserError(kNoPersonChosenMessage);
    record.insert("PersonelsId", person_);
    const QString date = trimmed(record, kDayDateField);
    int day = 0;
    // A date box holding only slashes counts as blank and stores FDate 0. Otherwise only a
    // ten-character YYYY/MM/DD text is parsed, so a month or day without its leading zero is
    // refused.
    if (!QString(date).remove('/').trimmed().isEmpty()) {
        const std::optional<int32_t> number
            = date.size() == 10 ? TryJalaliToDayNumber(date.toStdString()) : std::nullopt;
        if (!number)
            throw services::FieldRefusal(kDayDateField, std::string(kWrongDateMessage));
        day = *number;
    }
    record.insert("FDate", day);
    // A blank shift stores a typed null, and a number must name an existing shift.
    const std::optional<int> shift
        = wholeNumber(record, "ShiftMasterId", "شيفت کاري را از فهرست انتخاب کنيد");
    if (shift && !exists(database(), "SELECT COUNT(*) FROM IOSHIFTMASTER WHERE SHIFT_NO = ?", *shift))
        throw services::FieldRefusal(
            "ShiftMasterId", text(QString("شيفتي با شماره %1 وجود ندارد").arg(*shift)));
    record.insert("ShiftMasterId", shift ? QVariant(*shift) : nullOf(QMetaType::Int));
    // Remarks are trimmed and limited to 100 characters, and a blank remark is stored as null.
    const QString remark = trimmed(record, "Tozih");
    if (remark.size() > 100)
        throw services::FieldRefusal("Tozih", "توضيح بيش از 100 نويسه است");
    record.insert("Tozih", remark.isEmpty() ? nullOf(QMetaType::QString) : QVariant(remark));
}

} // namespace qelvan::masterdata
