/*
 * Services for the organisation profile, employee groups and provinces with their cities, each
 * configured with its table, key and columns. Their check hooks clean a record before it is saved:
 * text is trimmed in place, empty values become typed nulls, and references are checked against
 * their tables.
 */
#include "masterdata/organisation.h"

#include "db/database.h"

#include <QSqlQuery>

namespace qelvan::masterdata {

namespace {

// Writes the trimmed text back into the record, so the saved value is the trimmed one, and returns
// it for emptiness tests.
QString trimmedText(services::Record& record, const QString& column)
{
    const QString text = record.value(column).toString().trimmed();
    record.insert(column, text);
    return text;
}

} // namespace

OrganisationProfileService::OrganisationProfileService(db::Database& db)
    : services::TableService(db,
        {"IOMOSHAKHASATSAZMAN", "MOSHAKHASATSAZMANID",
            {"MOSHAKHASATSAZMANNAME", "MOSHAKHASATSAZMANCODE", "MOSHAKHASATSAZMANTEL",
                "MOSHAKHASATSAZMANADDRESS", "Logo"},
            {}})
{
}

services::Record OrganisationProfileService::current() const
{
    const QList<services::Record> rows = load();
    return rows.isEmpty() ? services::Record{} : rows.first();
}

QVariant OrganisationProfileService::store(services::Record& record)
{
    // The existing row's key is copied into the record, so the save updates that row instead of
    // adding a second one.
    const services::Record stored = current();
    if (stored.isEmpty())
        return save(record, true);
    record.insert(table().key, stored.value(table().key));
    return save(record, false);
}

void OrganisationProfileService::check(services::Record& record, bool)
{
    for (const char* c : {"MOSHAKHASATSAZMANNAME", "MOSHAKHASATSAZMANCODE", "MOSHAKHASATSAZMANTEL",
             "MOSHAKHASATSAZMANADDRESS"})
        trimmedText(record, c);
    const QByteArray logo = record.value("Logo").toByteArray();
    // An empty logo becomes a null of byte-array type, so NULL is stored rather than an empty
    // picture.
    record.insert("Logo", logo.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(logo));
}

GroupService::GroupService(db::Database& db)
    : services::TableService(
        db, {"IOGROUPS", "GROUPSID", {"GROUPSCODE", "GROUPSNAME", "SHIFT_NO"}, "GROUPSCODE, GROUPSID"})
{
}

void GroupService::check(services::Record& record, bool)
{
    trimmedText(record, "GROUPSCODE");
    if (trimmedText(record, "GROUPSNAME").isEmpty())
        throw UserError("نام گروه را وارد نماييد");
    const QVariant shift = record.value("SHIFT_NO");
    // A blank shift is stored as a null integer and needs no lookup.
    if (db::IsBlank(shift)) {
        record.insert("SHIFT_NO", QVariant(QMetaType(QMetaType::Int)));
        return;
    }
    QSqlQuery q = database().prepare("SELECT COUNT(*) FROM IOSHIFTMASTER WHERE SHIFT_NO = ?");
    q.addBindValue(shift.toInt());
    db::Database::run(q);
    // Any other value must name a shift in IOSHIFTMASTER; it is then stored as an integer, so "3"
    // is saved as 3.
    if (!q.next() || q.value(0).toInt() == 0)
        throw UserError(QString("شيفتي با شماره %1 وجود ندارد").arg(shift.toString()).toStdString());
    record.insert("SHIFT_NO", shift.toInt());
}

ProvinceService::ProvinceService(db::Database& db)
    : services::MasterDetailService(db, {"IOOSTAN", "IOOSTANID", {"IOOSTANNAME"}, "IOOSTANNAME, IOOSTANID"},
        {"IOSHAHR", "IOOSTANID", {"IOSHAHRNAME"}, "IOSHAHRNAME, IOSHAHRID", "IOSHAHRID"})
{
}

void ProvinceService::checkMaster(services::Record& record, bool)
{
    if (trimmedText(record, "IOOSTANNAME").isEmpty())
        throw UserError("نام استان را وارد نماييد");
}

void ProvinceService::checkDetails(const services::Record&, QList<services::Record>& details)
{
    // The index advances only past kept rows, because removeAt shifts the next row into place i.
    // For rows "A", an empty new line and an empty line with key 5, the second is dropped and the
    // third raises the error.
    for (qsizetype i = 0; i < details.size();) {
        const QString name = trimmedText(details[i], "IOSHAHRNAME");
        // A line left empty in the grid is no city.
        if (name.isEmpty() && db::IsBlank(details[i].value("IOSHAHRID"))) {
            details.removeAt(i);
            continue;
        }
        if (name.isEmpty())
            throw UserError("نام شهر را وارد نماييد");
        ++i;
    }
}

} // namespace qelvan::masterdata
