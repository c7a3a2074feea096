/*
 * Validates and normalises leave and mission kind records before TableService stores them, and
 * refuses to remove a kind that stored records still use. The helpers write trimmed or coerced
 * values back into the record, so what is saved is the checked form rather than the typed text.
 */
#include "masterdata/leave_kinds.h"

#include "core/clock_time.h"
#include "db/database.h"

#include <QSqlQuery>

namespace qelvan::masterdata {

namespace {

// Writes the trimmed text back into the record and returns it.
QString trimmed(services::Record& record, const QString& column)
{
    const QString text = record.value(column).toString().trimmed();
    record.insert(column, text);
    return text;
}

int choice(const QVariant& value, int fallback, int other)
{
    // Only the value other is kept; anything else becomes fallback. Example: IsMahdod "1" stays
    // kLimitedLeave, while "", "3" or "x" become kUnlimitedLeave.
    return value.toString().trimmed().toInt() == other ? other : fallback;
}

int allowance(const QVariant& value)
{
    // Blank counts as 0; "-5" or "2.5" throw with the typed text as detail.
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 0)
        throw UserError(kWrongAllowanceMessage, text.toStdString());
    return n;
}

int bit(const QVariant& value)
{
    const QString text = value.toString().trimmed().toLower();
    // "1" and "true" in any case give 1; every other value, "yes" included, gives 0.
    return text == "1" || text == "true" ? 1 : 0;
}

// Records of a kind keep their kind: removing it would leave them unnamed.
void refuseWhenUsed(db::Database& db, const QString& table, const QString& column, const QVariant& key)
{
    // Table and column come from the fixed names the two beforeRemove overrides pass; only the key
    // is bound.
    QSqlQuery q = db.prepare("SELECT COUNT(*) FROM " + table + " WHERE " + column + " = ?");
    q.addBindValue(key);
    db::Database::run(q);
    if (q.next() && q.value(0).toInt() > 0)
        throw UserError(kKindInUseMessage);
}

} // namespace

QString UnitText(const QVariant& unit)
{
    // Any unit other than monthly or yearly shows as empty text.
    switch (unit.toString().trimmed().toInt()) {
    case kMonthlyUnit:
        return "ماهانه";
    case kYearlyUnit:
        return "سالانه";
    default:
        return {};
    }
}

LeaveKindService::LeaveKindService(db::Database& db)
    : services::TableService(db,
        {"IOMORKHASIKIND", "MORKHASIKINDID",
            {"MORKHASIKINDNAMECODE", "MORKHASIKINDNAME", "IsMahdod", "unit", "permitTime", "permitQty",
                "transferTime", "transferQty", "AddToKarkard", "IsNesfeToTamam", "IsRozaneToSaat",
                "RozaneToSaati", "tozih"},
            "MORKHASIKINDID"})
{
}

void LeaveKindService::check(services::Record& record, bool)
{
    trimmed(record, "MORKHASIKINDNAMECODE");
    if (trimmed(record, "MORKHASIKINDNAME").isEmpty())
        throw UserError(kNoLeaveKindNameMessage);
    record.insert("IsMahdod", choice(record.value("IsMahdod"), kUnlimitedLeave, kLimitedLeave));
    // unit "1" is monthly; any other value is stored as yearly.
    record.insert("unit", choice(record.value("unit"), kYearlyUnit, kMonthlyUnit));
    record.insert("permitTime", allowance(record.value("permitTime")));
    record.insert("permitQty", allowance(record.value("permitQty")));
    for (const char* c : {"transferTime", "transferQty", "AddToKarkard", "IsNesfeToTamam", "IsRozaneToSaat"})
        record.insert(c, bit(record.value(c)));
    // Hours of leave a whole day stands for, HH:MM as the calculation reads it;
    // a bare number is whole hours.
    const QString hours = trimmed(record, "RozaneToSaati");
    if (!hours.isEmpty()) {
        // Example: "8" becomes "8:00" before the strict read and is stored in TimeText form;
        // "7:30" is read as typed; "abc" throws.
        bool whole = false;
        const int h = hours.toInt(&whole);
        const auto time = ReadTimeStrict((whole ? QString("%1:00").arg(h) : hours).toStdString());
        if (!time)
            throw UserError(kWrongDayHoursMessage, hours.toStdString());
        record.insert("RozaneToSaati", QString::fromStdString(TimeText(*time)));
    }
    trimmed(record, "tozih");
}

void LeaveKindService::beforeRemove(const QVariant& key)
{
    refuseWhenUsed(database(), "IOMORKHASI", "MORKHASIKINDID", key);
}

MissionKindService::MissionKindService(db::Database& db)
    : services::TableService(db,
        {"IOMAMORIYATKIND", "MAMORIYATKINDID", {"MAMORIYATKINDCODE", "MAMORIYATKINDNAME"}, "MAMORIYATKINDID"})
{
}

void MissionKindService::check(services::Record& record, bool)
{
    trimmed(record, "MAMORIYATKINDCODE");
    if (trimmed(record, "MAMORIYATKINDNAME").isEmpty())
        throw UserError(kNoMissionKindNameMessage);
}

void MissionKindService::beforeRemove(const QVariant& key)
{
    refuseWhenUsed(database(), "IOMAMORYAT", "MAMORIYATKINDID", key);
}

} // namespace qelvan::masterdata
