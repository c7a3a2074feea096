/*
 * Maps the iodevice table to Terminal values and guards its edits. TerminalService checks a record
 * before it is saved and deletes the device's marker row before removal. The load functions run
 * one select and turn each row into a Terminal through a Record, so TerminalFromRecord is where
 * columns become fields. LastPunchOf and RememberLastPunch keep one marker row per device in
 * Tbl_DeviceLastPunch, compared as text against the latest time PunchWindow trusts.
 */
#include "terminals/terminal_registry.h"

#include "db/database.h"
#include "terminals/download.h"
#include "terminals/drivers.h"

#include <QSqlQuery>

namespace qelvan::terminals {

using services::FieldRefusal;
using services::Record;

TerminalAddress Terminal::address() const
{
    // Brace initialisation takes these values in the order TerminalAddress declares them.
    return TerminalAddress{id, machine, network, comPort, ip, port, password};
}

TerminalService::TerminalService(db::Database& db)
    : TableService(db,
        {"iodevice", "DEVICEID",
            {"DEVICENAME", "DEVICETYPE", "DEVICENMBER", "CONNECTIONTYPE", "COMPORT", "IPADDRESS",
                "PORTNUMBER", "PASSWORD"},
            "DEVICEID"})
{
}

// The checks run in a fixed order and the first failure throws, naming the field at fault; isNew
// is not used.
void TerminalService::check(Record& r, bool)
{
    if (r.value("DEVICENAME").toString().trimmed().isEmpty())
        throw FieldRefusal("DEVICENAME", "لطفا نام دستگاه را وارد کنيد");
    if (r.value("DEVICENMBER").toInt() == 0)
        throw FieldRefusal("DEVICENMBER", "لطفا شماره دستگاه را انتخاب کنيد");
    const QString type = r.value("DEVICETYPE").toString();
    if (type.trimmed().isEmpty())
        throw FieldRefusal("DEVICETYPE", "لطفا نوع دستگاه را انتخاب کنيد");
    // The type must match an entry of TerminalModels exactly as stored, not trimmed.
    if (!TerminalModels().contains(type))
        throw FieldRefusal("DEVICETYPE", "نوع دستگاه در فهرست نيست: " + type.toStdString());
    const QVariant connection = r.value("CONNECTIONTYPE");
    // Null is refused before toInt is relied on, since toInt would turn null into 0 and pass it as
    // serial.
    if (connection.isNull() || (connection.toInt() != 0 && connection.toInt() != 1))
        throw FieldRefusal("CONNECTIONTYPE", "لطفا نوع ارتباط را انتخاب کنيد");
    // Address and port are demanded only for network terminals; a serial one saves whatever those
    // boxes hold, and COMPORT is never checked.
    if (connection.toInt() == 1) {
        const int port = r.value("PORTNUMBER").toInt();
        if (r.value("IPADDRESS").toString().trimmed().isEmpty())
            throw FieldRefusal("IPADDRESS", "لطفا نشاني IP دستگاه را وارد کنيد");
        if (port < 1 || port > 65535)
            throw FieldRefusal("PORTNUMBER", "شماره پورت بايد بين 1 و 65535 باشد");
    }
}

void TerminalService::beforeRemove(const QVariant& key)
{
    // Runs before the row is deleted, so no marker row outlives its terminal.
    QSqlQuery q = database().prepare("delete from Tbl_DeviceLastPunch where DEVICEID = ?");
    q.addBindValue(key);
    db::Database::run(q);
}

int DefaultPort(const QString& model)
{
    // 4370 for "T40Face", 5005 for every other model.
    return model == "T40Face" ? 4370 : 5005;
}

uint32_t PasswordNumber(const QVariant& value)
{
    bool ok = false;
    // " 1234 " gives 1234; "12a", a negative, an empty value or anything above 4294967295 gives 0.
    const qulonglong n = value.toString().trimmed().toULongLong(&ok);
    return ok && n <= 0xFFFFFFFFull ? static_cast<uint32_t>(n) : 0;
}

Terminal TerminalFromRecord(const Record& r)
{
    Terminal t;
    t.id = r.value("DEVICEID").toInt();
    t.name = r.value("DEVICENAME").toString();
    t.type = r.value("DEVICETYPE").toString();
    t.machine = r.value("DEVICENMBER").toInt();
    // Only 1 means network; any other value, null included, gives serial.
    t.network = r.value("CONNECTIONTYPE").toInt() == 1;
    t.comPort = r.value("COMPORT").toInt();
    t.ip = r.value("IPADDRESS").toString().trimmed();
    t.port = r.value("PORTNUMBER").toInt();
    t.password = PasswordNumber(r.value("PASSWORD"));
    return t;
}

namespace {

const char* kSelect
    = "select DEVICEID, DEVICENAME, DEVICETYPE, DEVICENMBER, CONNECTIONTYPE, COMPORT, IPADDRESS, "
      "PORTNUMBER, PASSWORD from iodevice";

Terminal FromQuery(const QSqlQuery& q)
{
    Record r;
    int i = 0;
    // Values are taken by position, so this list must keep kSelect's column order.
    for (const char* c : {"DEVICEID", "DEVICENAME", "DEVICETYPE", "DEVICENMBER", "CONNECTIONTYPE", "COMPORT",
             "IPADDRESS", "PORTNUMBER", "PASSWORD"})
        r.insert(c, q.value(i++));
    return TerminalFromRecord(r);
}

} // namespace

QList<Terminal> LoadTerminals(db::Database& db)
{
    // Ordered by DEVICEID, so table order here is id order.
    QSqlQuery q = db.prepare(QString(kSelect) + " order by DEVICEID");
    db::Database::run(q);
    QList<Terminal> list;
    while (q.next())
        list.append(FromQuery(q));
    return list;
}

Terminal LoadTerminal(db::Database& db, int id)
{
    QSqlQuery q = db.prepare(QString(kSelect) + " where DEVICEID = ?");
    q.addBindValue(id);
    db::Database::run(q);
    if (!q.next())
        throw UserError(QString("دستگاهي با شماره رديف %1 ثبت نشده است").arg(id).toStdString());
    return FromQuery(q);
}

namespace {

std::string StoredLastPunch(db::Database& db, int deviceId)
{
    QSqlQuery q = db.prepare("select LastPunch from Tbl_DeviceLastPunch where DEVICEID = ?");
    q.addBindValue(deviceId);
    db::Database::run(q);
    // No row gives an empty string, which callers read as no marker.
    return q.next() ? q.value(0).toString().toStdString() : std::string();
}

std::string LatestTrusted()
{
    return proto::TimeText(PunchWindow::AroundNow().latest);
}

} // namespace

std::string LastPunchOf(db::Database& db, int deviceId)
{
    // A marker a broken clock moved into the future would hide every new
    // punch: read everything instead (the store skips what it has).
    std::string last = StoredLastPunch(db, deviceId);
    // The "yyyy-MM-dd HH:mm:ss" form sorts as text the same way the times do, so a plain string
    // comparison is enough; a marker a year ahead sorts above the trusted latest and is dropped.
    if (last > LatestTrusted())
        last.clear();
    return last;
}

void RememberLastPunch(db::Database& db, int deviceId, const std::string& lastPunch)
{
    // An empty value or one beyond the trusted latest is never stored, so a terminal with a broken
    // clock cannot push the marker past now.
    if (lastPunch.empty() || lastPunch > LatestTrusted())
        return;
    // The read and the write share one transaction, so the stored value compared is the one
    // replaced.
    db::Transaction tx(db);
    const std::string stored = StoredLastPunch(db, deviceId);
    if (stored.empty()) {
        QSqlQuery q = db.prepare("insert into Tbl_DeviceLastPunch (DEVICEID, LastPunch) values (?, ?)");
        q.addBindValue(deviceId);
        q.addBindValue(QString::fromStdString(lastPunch));
        db::Database::run(q);
    } else if (lastPunch > stored || stored > LatestTrusted()) {
        QSqlQuery q = db.prepare("update Tbl_DeviceLastPunch set LastPunch = ? where DEVICEID = ?");
        q.addBindValue(QString::fromStdString(lastPunch));
        q.addBindValue(deviceId);
        db::Database::run(q);
    }
    tx.commit();
}

} // namespace qelvan::terminals
