/*
 * Reads and writes organisation-wide settings kept as columns of the first profile row: the portal
 * default password, the working day length and the minutes of the limited hourly shift. It also
 * has helpers that turn minutes into clock text and whole hours. Each writer goes through
 * setColumn, which finds or creates the profile row and updates one column within a single
 * transaction.
 */
#include "masterdata/organisation_settings.h"

#include "core/clock_time.h"
#include "core/user_error.h"
#include "db/database.h"
#include "db/users.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace qelvan::masterdata {

namespace {

// The profile row the settings live in, made when the table has none.
QVariant profileRow(db::Database& db)
{
    // The row with the lowest key is the one used, the same row the readers below select.
    QSqlQuery q = db.prepare(
        "SELECT MOSHAKHASATSAZMANID FROM IOMOSHAKHASATSAZMAN ORDER BY MOSHAKHASATSAZMANID LIMIT 1");
    db::Database::run(q);
    if (q.next())
        return q.value(0);
    QSqlQuery insert
        = db.prepare("INSERT INTO IOMOSHAKHASATSAZMAN (MOSHAKHASATSAZMANNAME) VALUES (?) RETURNING "
                     "MOSHAKHASATSAZMANID");
    // A row with an empty name is inserted only to have a key to update; RETURNING hands that key
    // back.
    insert.addBindValue(QString());
    db::Database::run(insert);
    return insert.next() ? insert.value(0) : QVariant();
}

// Column names come from this file only.
void setColumn(db::Database& db, const char* column, const QVariant& value)
{
    db::Transaction tx(db);
    const QVariant row = profileRow(db);
    QSqlQuery q = db.prepare(
        QString("UPDATE IOMOSHAKHASATSAZMAN SET %1 = ? WHERE MOSHAKHASATSAZMANID = ?").arg(column));
    q.addBindValue(value);
    q.addBindValue(row);
    db::Database::run(q);
    tx.commit();
}

QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, '0');
}

} // namespace

QString PortalDefaultPassword(db::Database& db)
{
    QSqlQuery q = db.prepare("SELECT WebDefaultPassword FROM IOMOSHAKHASATSAZMAN ORDER BY "
                             "MOSHAKHASATSAZMANID LIMIT 1");
    db::Database::run(q);
    return q.next() ? q.value(0).toString() : QString();
}

void SetPortalDefaultPassword(db::Database& db, const QString& password)
{
    // An empty password clears the column to NULL; any other password must reach
    // kPortalPasswordMinLength and is stored only as its hash.
    if (!password.isEmpty() && password.size() < kPortalPasswordMinLength)
        throw UserError(kPortalPasswordFormMessage);
    setColumn(db, "WebDefaultPassword",
        password.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(db::HashPassword(password)));
}

DayLengths ReadDayLengths(db::Database& db)
{
    QSqlQuery q = db.prepare("SELECT TimeOfDay, MinutOfDay FROM IOMOSHAKHASATSAZMAN ORDER BY "
                             "MOSHAKHASATSAZMANID LIMIT 1");
    db::Database::run(q);
    if (!q.next())
        return {};
    return {q.value(0).toString().trimmed(), q.value(1).toInt()};
}

void SetTimeOfDay(db::Database& db, const QString& text)
{
    const QString trimmed = text.trimmed();
    // Text made only of colons and spaces, such as " : ", clears the day length.
    if (QString(trimmed).remove(QChar(':')).trimmed().isEmpty()) {
        setColumn(db, "TimeOfDay", QVariant(QMetaType(QMetaType::QString)));
        return;
    }
    const auto minutes = ReadDurationMinutes(text.trimmed().toStdString());
    // The length must be 1 to 5999 minutes, which keeps MinutesAsClock at two hour digits: 450 is
    // stored as "07:30".
    if (!minutes || *minutes <= 0 || *minutes >= 100 * 60)
        throw UserError("طول روز کاري را به صورت ساعت و دقيقه (HH:mm) وارد کنيد", text.toStdString());
    setColumn(db, "TimeOfDay", MinutesAsClock(*minutes));
}

void SetLimitedDayMinutes(db::Database& db, int minutes)
{
    setColumn(db, "MinutOfDay", minutes);
}

int ReadLimitedDayBox(const QString& text)
{
    const auto minutes = ReadDurationMinutes(text.trimmed().toStdString());
    // Unlike the working day length, zero is accepted here.
    if (!minutes || *minutes >= 100 * 60)
        throw UserError(
            "ساعت کاري شيفت ساعتي محدود را به صورت ساعت و دقيقه (HH:mm) وارد کنيد", text.toStdString());
    return *minutes;
}

QString MinutesAsClock(int minutes)
{
    return twoDigits(minutes / 60) + ":" + twoDigits(minutes % 60);
}

int MinutesAsWholeHours(int minutes)
{
    // Rounds half away from zero: 90 minutes gives 2 hours, and 89 gives 1.
    return int(std::lround(minutes / 60.0));
}

} // namespace qelvan::masterdata
