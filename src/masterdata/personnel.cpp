#include "masterdata/personnel.h"

#include "calendar/jalali_day_number.h"
#include "core/persian_digits.h"
#include "db/database.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>
#include <cstdint>

namespace qelvan::masterdata {

namespace {

using K = PersonnelKind;

services::Lookup city()
{
    // A city is shown with its province: two cities may share a name.
    return {"IOSHAHR S LEFT JOIN IOOSTAN O ON O.IOOSTANID = S.IOOSTANID", "S.IOSHAHRID",
        "S.IOSHAHRNAME || ' - ' || COALESCE(O.IOOSTANNAME, '')", "S.IOSHAHRNAME, O.IOOSTANNAME, S.IOSHAHRID"};
}

std::vector<PersonnelColumn> buildColumns()
{
    return {
        {"PERSONELSCODE", "کد پرسنلي", K::Text, 100},
        {"PERSONELSFIRSTNAME", "نام", K::Text, 250},
        {"PERSONELSLASTNAMES", "نام خانوادگي", K::Text, 250},
        {"PERSONELSADRESS", "آدرس", K::Text, 0},
        {"PERSONELSMOB", "تلفن همراه", K::Text, 250},
        {"PERSONELSTEL", "تلفن", K::Text, 250},
        {"PERSONELSTARIKHESTEKHDAM", "تاريخ استخدام", K::Date, 10},
        {"PERSONELSTARIKHTARK", "تاريخ ترک کار", K::Date, 10},
        {"PERSONELSPEDAR", "نام پدر", K::Text, 250},
        {"PERSONELSSHENASNAME", "ش شناسنامه", K::Text, 100},
        {"PERSONELSCODEMELLI", "کد ملي", K::Text, 100},
        {"PERSONELSTARIKHTAVALODE", "تاريخ تولد", K::Date, 10},
        {"TAAHOLID", "وضعيت تاهل", K::Choice, 0, {"IOTAAHOL", "TAAHOLID", "NAME", {}}},
        {"IOSARBAZIID", "وضعيت سربازي", K::Choice, 0, {"IOSARBAZI", "IOSARBAZIID", "IOSARBAZINAME", {}}},
        {"MAHALEZENDEGI", "شهر", K::Choice, 0, city()},
        {"GROUPSID", "گروه", K::Choice, 0, {"IOGROUPS", "GROUPSID", "GROUPSNAME", {}}},
        {"VAHEDSID", "واحد سازماني", K::Choice, 0, {"IOVAHEDS", "VAHEDSID", "VAHEDSNAME", {}}},
        {"IOPLACESID", "مکان", K::Choice, 0, {"IOPLACES", "IOPLACESID", "IOPLACESNAME", {}}},
        {"SEXID", "جنسيت", K::Choice, 0, {"IOSEX", "SEXID", "NAME", {}}},
        {"SEMATID", "سمت سازماني", K::Choice, 0, {"IOSEMAT", "SEMATID", "SEMATNAME", {}}},
        {"MAHALETAVALOD", "محل تولد", K::Choice, 0, city()},
        {"POSTID", "پست سازماني", K::Choice, 0, {"IOPOSTS", "POSTID", "POSTNAME", {}}},
        {"MADRAKTAHSILID", "تحصيلات", K::Choice, 0,
            {"IOMADRAKTAHSIL", "MADRAKTAHSILID", "MADRAKTAHSILNAME", {}}},
        {"ESTEKHDAMKINDID", "نوع استخدام", K::Choice, 0,
            {"IOESTEKHDAMKINDS", "ESTEKHDAMKINDID", "ESTEKHDAMKINDSNAME", {}}},
        {"InBimeList", "نمايش در ليست بيمه", K::Flag},
        {"PERSONELSPASSWORD", "رمز گزارش وب", K::Secret, 16},
        {"mobilesms", "شماره پيامک", K::Text, 100},
        {"MaxMamoryat", "سقف مرخصي درماه", K::Number},
        {"ModMamoryat", "مرخصي باقيمانده از قبل", K::Number},
        {"Maxyear", "سقف ذخيره مرخصي در سال", K::Number},
        {"Username", "نام کاربري", K::Text, 50},
        {"Password", "کلمه عبور", K::Secret, 128},
        {"IsActive", "فعال", K::Flag},
        {"RoleId", "دسترسي", K::Choice, 0, {"General.Roles", "Id", "Title", "Id"}},
        {"PERSONELSTOZIHAT", "توضيحات", K::Text, 0},
        {"PERSONELSTYPE", "نوع در دستگاه", K::Number},
        {"PERSONELSCARD", "کارت در دستگاه", K::Text, 50},
    };
}

services::StoredTable personnelTable()
{
    services::StoredTable t{"IOPERSONELS", "PERSONELSID", {}, "PERSONELSCODE, PERSONELSID"};
    for (const PersonnelColumn& c : PersonnelColumns())
        t.columns << c.column;
    return t;
}

QVariant nullInt()
{
    return QVariant(QMetaType(QMetaType::Int));
}

QVariant nullText()
{
    return QVariant(QMetaType(QMetaType::QString));
}

std::string format(const char* pattern, const QString& a, const QString& b = {})
{
    QString s = QString::fromUtf8(pattern).arg(a);
    if (!b.isNull())
        s = s.arg(b);
    return s.toStdString();
}

// The value of a column as it is stored, or a refusal naming its box.
QVariant checkedValue(const PersonnelColumn& c, const QVariant& value)
{
    // A NULL read from the database is no value, whatever its type says.
    const QString text = value.isNull() ? QString() : value.toString().trimmed();
    switch (c.kind) {
    case K::Flag:
        if (text.isEmpty())
            return QVariant();
        if (text == "1" || text.compare("true", Qt::CaseInsensitive) == 0)
            return 1;
        if (text == "0" || text.compare("false", Qt::CaseInsensitive) == 0)
            return 0;
        throw services::FieldRefusal(c.column, format("%1 بايد 0 يا 1 باشد", c.caption));
    case K::Number:
    case K::Choice: {
        if (text.isEmpty())
            return c.column == "RoleId" ? QVariant(QMetaType(QMetaType::LongLong)) : nullInt();
        bool ok = false;
        const qlonglong n = AsciiDigits(text).toLongLong(&ok);
        if (!ok || (c.column != "RoleId" && (n < INT32_MIN || n > INT32_MAX)))
            throw services::FieldRefusal(c.column, format("%1 را به صورت عدد وارد کنيد", c.caption));
        return c.column == "RoleId" ? QVariant(n) : QVariant(int(n));
    }
    case K::Date:
        if (QString(text).remove('/').trimmed().isEmpty())
            return nullText();
        if (text.size() != 10 || !TryJalaliToDayNumber(text.toStdString()))
            throw services::FieldRefusal(c.column, std::string(kWrongDateMessage));
        return text;
    case K::Text:
    case K::Secret: {
        // Secrets keep what was given, blanks included.
        const QString kept = c.kind == K::Secret && !value.isNull() ? value.toString() : text;
        if (c.maxLength > 0 && kept.size() > c.maxLength)
            throw services::FieldRefusal(
                c.column, format("%1 بيش از %2 نويسه است", c.caption, QString::number(c.maxLength)));
        return kept.isEmpty() ? nullText() : QVariant(kept);
    }
    }
    return value;
}

} // namespace

const std::vector<PersonnelColumn>& PersonnelColumns()
{
    static const std::vector<PersonnelColumn> columns = buildColumns();
    return columns;
}

const PersonnelColumn* FindPersonnelColumn(const QString& column)
{
    for (const PersonnelColumn& c : PersonnelColumns())
        if (c.column.compare(column, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QString NormalisePersonnelCode(const QString& code)
{
    return ("00000000" + code).right(8);
}

PersonnelService::PersonnelService(db::Database& db, punches::MarkerCards markers)
    : services::TableService(db, personnelTable())
    , markers_(std::move(markers))
{
}

QList<services::Record> PersonnelService::load() const
{
    QList<services::Record> rows = services::TableService::load();
    QHash<int, QVariant> shifts;
    QSqlQuery q = database().prepare(
        "SELECT PERSONELSID, SHIFT_NO FROM IOSHIFPERSONEL ORDER BY PERSONELSID, SHIFPERSONELID");
    db::Database::run(q);
    while (q.next())
        if (!shifts.contains(q.value(0).toInt()))
            shifts.insert(q.value(0).toInt(), q.value(1));
    for (services::Record& r : rows)
        r.insert(kShiftField, shifts.value(r.value("PERSONELSID").toInt(), nullInt()));
    return rows;
}

QByteArray PersonnelService::photo(const QVariant& key) const
{
    QSqlQuery q = database().prepare("SELECT PERSONELSAX FROM IOPERSONELS WHERE PERSONELSID = ?");
    q.addBindValue(key);
    db::Database::run(q);
    return q.next() ? q.value(0).toByteArray() : QByteArray();
}

void PersonnelService::check(services::Record& record, bool isNew)
{
    const QString code = AsciiDigits(record.value("PERSONELSCODE").toString().trimmed());
    if (code.isEmpty())
        throw services::FieldRefusal("PERSONELSCODE", kNoCardMessage);
    // A whole number as the terminals send it: digits only, within 32 bits.
    bool ok = false;
    code.toInt(&ok);
    if (!ok || !std::all_of(code.begin(), code.end(), [](QChar c) { return c >= '0' && c <= '9'; }))
        throw services::FieldRefusal("PERSONELSCODE", kCardNotNumberMessage);
    const QString last = record.value("PERSONELSLASTNAMES").toString().trimmed();
    if (last.isEmpty())
        throw services::FieldRefusal("PERSONELSLASTNAMES", kNoLastNameMessage);
    const QString first = record.value("PERSONELSFIRSTNAME").toString().trimmed();
    if (first.isEmpty())
        throw services::FieldRefusal("PERSONELSFIRSTNAME", kNoFirstNameMessage);
    const QString card = NormalisePersonnelCode(code);
    record.insert("PERSONELSCODE", card);
    if (card.toStdString() == markers_.leave)
        throw services::FieldRefusal("PERSONELSCODE", kLeaveCardCodeMessage);
    if (card.toStdString() == markers_.mission)
        throw services::FieldRefusal("PERSONELSCODE", kMissionCardCodeMessage);
    QSqlQuery same = database().prepare(
        "SELECT COUNT(PERSONELSCODE) AS r FROM IOPERSONELS WHERE PERSONELSCODE = ? AND PERSONELSID <> ?");
    same.addBindValue(card);
    same.addBindValue(
        isNew || db::IsBlank(record.value("PERSONELSID")) ? -1 : record.value("PERSONELSID").toInt());
    db::Database::run(same);
    if (same.next() && same.value(0).toInt() > 0)
        throw services::FieldRefusal("PERSONELSCODE", kDuplicateCodeMessage);

    for (const PersonnelColumn& c : PersonnelColumns())
        if (c.column != "PERSONELSCODE")
            record.insert(c.column, checkedValue(c, record.value(c.column)));
    // A new employee is active unless told otherwise.
    if (record.value("IsActive").isNull())
        record.insert("IsActive", isNew ? 1 : 0);
    if (record.value("InBimeList").isNull())
        record.insert("InBimeList", 0);

    if (record.contains(kShiftField)) {
        const QVariant given = record.value(kShiftField);
        const QString text = given.isNull() ? QString() : given.toString().trimmed();
        const int shift = text.isEmpty() ? 0 : AsciiDigits(text).toInt(&ok);
        if (!text.isEmpty() && !ok)
            throw services::FieldRefusal(kShiftField, "شماره شيفت را به صورت عدد وارد کنيد");
        if (shift != 0) {
            QSqlQuery q = database().prepare("SELECT COUNT(*) FROM IOSHIFTMASTER WHERE SHIFT_NO = ?");
            q.addBindValue(shift);
            db::Database::run(q);
            if (!q.next() || q.value(0).toInt() == 0)
                throw services::FieldRefusal(
                    kShiftField, format("شيفتي با شماره %1 وجود ندارد", QString::number(shift)));
        }
        record.insert(kShiftField, shift);
    }
    if (record.contains(kPhotoField)) {
        const QByteArray photo = record.value(kPhotoField).toByteArray();
        record.insert(
            kPhotoField, photo.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(photo));
    }
}

void PersonnelService::afterWrite(const services::Record& record, const QVariant& key, bool isNew)
{
    if (record.contains(kPhotoField)) {
        QSqlQuery q = database().prepare("UPDATE IOPERSONELS SET PERSONELSAX = ? WHERE PERSONELSID = ?");
        q.addBindValue(record.value(kPhotoField));
        q.addBindValue(key);
        db::Database::run(q);
    }
    // Without a shift field an edit leaves the shift row alone; a new
    // employee always gets one.
    if (!record.contains(kShiftField) && !isNew)
        return;
    const int shift = record.value(kShiftField).toInt();
    QSqlQuery first = database().prepare(
        "SELECT SHIFPERSONELID FROM IOSHIFPERSONEL WHERE PERSONELSID = ? ORDER BY SHIFPERSONELID LIMIT 1");
    first.addBindValue(key);
    db::Database::run(first);
    if (first.next()) {
        QSqlQuery q = database().prepare("UPDATE IOSHIFPERSONEL SET SHIFT_NO = ? WHERE SHIFPERSONELID = ?");
        q.addBindValue(shift);
        q.addBindValue(first.value(0));
        db::Database::run(q);
    } else {
        QSqlQuery q = database().prepare("INSERT INTO IOSHIFPERSONEL (SHIFT_NO, PERSONELSID) VALUES (?, ?)");
        q.addBindValue(shift);
        q.addBindValue(key);
        db::Database::run(q);
    }
}

void PersonnelService::beforeRemove(const QVariant& key)
{
    QSqlQuery q = database().prepare("DELETE FROM IOSHIFPERSONEL WHERE PERSONELSID = ?");
    q.addBindValue(key);
    db::Database::run(q);
}

} // namespace qelvan::masterdata
