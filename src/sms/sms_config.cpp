/*
 * Reads and writes the SMS settings kept in the first row of SMSConfig, and the workstation's
 * service address kept in user settings. One column list drives the SELECT, the INSERT and the
 * UPDATE. values() lists the struct's members in that same order, so the list and values() must
 * change together.
 */
#include "sms/sms_config.h"

#include "core/user_settings.h"
#include "db/database.h"

#include <QSettings>
#include <QSqlQuery>

namespace qelvan::sms {

namespace {

constexpr const char* kColumns = "SMSEnable, UserName, Password, Domain, SMSTitle1, SMSTitle2, SMSFooter1, "
                                 "SMSFooter2, SKarkard, STatil, SEzafAv, SEzafAkh, SEzafKol, SKasrAv, "
                                 "SKasrAkh, SKasrKol, SMorkhasi, SMamoriat";

// Booleans are stored as 1 or 0. The list has 18 entries, matching the 18 columns of kColumns.
QVariantList values(const SmsConfig& c)
{
    auto bit = [](bool on) { return QVariant(on ? 1 : 0); };
    return {bit(c.enabled), c.userName, c.password, c.domain, c.title1, c.title2, c.footer1, c.footer2,
        bit(c.karkard), bit(c.tatil), bit(c.ezafAv), bit(c.ezafAkh), bit(c.ezafKol), bit(c.kasrAv),
        bit(c.kasrAkh), bit(c.kasrKol), bit(c.morkhasi), bit(c.mamoriat)};
}

} // namespace

SmsConfig LoadSmsConfig(db::Database& db)
{
    // ORDER BY id followed by a single next() reads the row with the smallest id.
    QSqlQuery q = db.prepare(QString("SELECT %1 FROM SMSConfig ORDER BY id").arg(kColumns));
    db::Database::run(q);
    SmsConfig c;
    if (!q.next())
        return c;
    // at advances on each call, so the calls below must stay in the column order of kColumns.
    int at = 0;
    auto bit = [&] { return q.value(at++).toInt() != 0; };
    auto text = [&] { return q.value(at++).toString(); };
    c.enabled = bit();
    c.userName = text();
    c.password = text();
    c.domain = text();
    c.title1 = text();
    c.title2 = text();
    c.footer1 = text();
    c.footer2 = text();
    for (bool* flag : {&c.karkard, &c.tatil, &c.ezafAv, &c.ezafAkh, &c.ezafKol, &c.kasrAv, &c.kasrAkh,
             &c.kasrKol, &c.morkhasi, &c.mamoriat})
        *flag = bit();
    return c;
}

void SaveSmsConfig(db::Database& db, const SmsConfig& config)
{
    db::Transaction tx(db);
    // MIN(id) on an empty table still returns one row holding NULL, and a NULL id chooses the
    // INSERT path.
    QSqlQuery first = db.prepare("SELECT MIN(id) FROM SMSConfig");
    db::Database::run(first);
    const QVariant id = first.next() ? first.value(0) : QVariant();
    // finish() releases the read before the write runs inside the same transaction.
    first.finish();
    const QStringList columns = QString(kColumns).split(", ");
    QSqlQuery write;
    if (id.isNull()) {
        write = db.prepare(QString("INSERT INTO SMSConfig (%1) VALUES (%2)")
                               .arg(kColumns, QStringList(columns.size(), "?").join(", ")));
    } else {
        // Joining with " = ?, " and then appending " = ?" gives "A = ?, B = ?, C = ?" for columns
        // A, B and C. The id then binds as placeholder 18, after the 18 values.
        write = db.prepare(QString("UPDATE SMSConfig SET %1 = ? WHERE id = ?").arg(columns.join(" = ?, ")));
    }
    const QVariantList v = values(config);
    for (int i = 0; i < v.size(); ++i)
        write.bindValue(i, v[i]);
    if (!id.isNull())
        write.bindValue(static_cast<int>(v.size()), id);
    db::Database::run(write);
    tx.commit();
}

SmsService SmsService::load()
{
    QSettings settings = UserSettings();
    SmsService s;
    // A key missing from the settings keeps the struct's default.
    s.endpoint = settings.value("SmsEndpoint", s.endpoint).toString();
    s.xmlNamespace = settings.value("SmsNamespace", s.xmlNamespace).toString();
    return s;
}

void SmsService::save() const
{
    QSettings settings = UserSettings();
    settings.setValue("SmsEndpoint", endpoint);
    settings.setValue("SmsNamespace", xmlNamespace);
}

} // namespace qelvan::sms
