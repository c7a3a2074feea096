/*
 * Database access for the stored punches of IOFILERECORD. read builds every listing query, joining
 * the active employee's name, while load and list supply the condition and the bound values. check
 * turns a record into its canonical form, and cardOf resolves a typed code to a stored personnel
 * code. ShiftPunches reads each chosen row, moves it by minutes or days and saves it through
 * PunchService inside one transaction. NamesByCard and UnownedCardsText report punches whose card
 * has no personnel record.
 */
#include "punches/punch_records.h"

#include "calendar/jalali_day_number.h"
#include "core/clock_time.h"
#include "core/user_error.h"
#include "db/database.h"

#include <QSqlQuery>

#include <cmath>

namespace qelvan::punches {

// No IsActive filter here, unlike read's join; when a code appears twice, the row read last wins.
QHash<QString, QString> NamesByCard(db::Database& db)
{
    QHash<QString, QString> names;
    QSqlQuery q = db.prepare("SELECT PERSONELSCODE, PERSONELSFIRSTNAME, PERSONELSLASTNAMES FROM IOPERSONELS");
    db::Database::run(q);
    while (q.next())
        names.insert(q.value(0).toString(), (q.value(1).toString() + " " + q.value(2).toString()).trimmed());
    return names;
}

// count counts punches and cards counts distinct cards. Example: 12 punches from 7 unknown cards
// give count 12, five sorted cards listed, and "2 more". The result is empty when every card has a
// name.
QString UnownedCardsText(const std::vector<Punch>& punches, const QHash<QString, QString>& names)
{
    QStringList cards;
    int count = 0;
    for (const Punch& p : punches) {
        const QString card = QString::fromStdString(p.card);
        if (names.contains(card))
            continue;
        ++count;
        if (!cards.contains(card))
            cards << card;
    }
    if (count == 0)
        return {};
    cards.sort();
    const int shown = 5;
    QString list = QStringList(cards.mid(0, shown)).join("، ");
    if (cards.size() > shown)
        list += QString(" و %1 کارت ديگر").arg(cards.size() - shown);
    return QString(
        "%1 تردد از کارت هايي است که پرسنلي ندارند (%2)؛ ثبت مي شوند ولي تا آن پرسنل تعريف نشود در "
        "محاسبه به کسي نمي رسند")
        .arg(count)
        .arg(list);
}

namespace {

using services::Record;

bool encodeDate(const QString& text, int32_t& day)
{
    // day is set to 0 when the text is not a Jalali date.
    const auto found = TryJalaliToDayNumber(text.toStdString());
    day = found.value_or(0);
    return found.has_value();
}

int floorDiv(int a, int b)
{
    // Rounds toward negative infinity where / truncates: floorDiv(-30, 1440) is -1, while -30 /
    // 1440 is 0.
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

} // namespace

// from_ and to_ are the IOSDATE bounds used by load and list; either one empty means no date
// filter.
PunchService::PunchService(db::Database& db, QString from, QString to)
    : TableService(db,
        {"IOFILERECORD", "FILERECORDID", {"CARDNO", "SETIOMODE", "IOMDATE", "IOSDATE", "IOTIME", "IOUPDATET"},
            "IOSDATE, IOTIME, FILERECORDID"})
    , from_(std::move(from))
    , to_(std::move(to))
{
}

QList<Record> PunchService::read(const QString& condition, const QVariantList& values) const
{
    // condition is pasted into the SQL and values bind in order to its '?' marks. The LEFT JOIN
    // keeps punches whose card has no active employee, leaving PersonName blank.
    QSqlQuery q = database().prepare(
        "SELECT R.FILERECORDID, R.CARDNO, R.SETIOMODE, R.IOMDATE, R.IOSDATE, R.IOTIME, R.IOUPDATET, "
        "P.PERSONELSLASTNAMES, P.PERSONELSFIRSTNAME FROM IOFILERECORD R LEFT JOIN IOPERSONELS P ON "
        "P.PERSONELSCODE = R.CARDNO AND P.IsActive = 1 WHERE "
        + condition + " ORDER BY R.IOSDATE, R.IOTIME, R.FILERECORDID");
    for (const QVariant& v : values)
        q.addBindValue(v);
    db::Database::run(q);
    QList<Record> rows;
    const char* names[]
        = {"FILERECORDID", "CARDNO", "SETIOMODE", "IOMDATE", "IOSDATE", "IOTIME", "IOUPDATET"};
    while (q.next()) {
        Record r;
        for (int i = 0; i < 7; ++i)
            r.insert(names[i], q.value(i));
        r.insert("PersonName", (q.value(7).toString() + " " + q.value(8).toString()).trimmed());
        r.insert("ModeText", QString::fromUtf8(PunchKindText(PunchKindOf(q.value(2).toInt()))));
        r.insert("CardText", q.value(1));
        rows << r;
    }
    return rows;
}

QList<Record> PunchService::load() const
{
    if (from_.isEmpty() || to_.isEmpty())
        return read("1 = 1", {});
    return read("R.IOSDATE >= ? AND R.IOSDATE <= ?", {from_, to_});
}

QList<Record> PunchService::list(const QString& card) const
{
    QString condition = "1 = 1";
    QVariantList values;
    if (!card.isEmpty()) {
        condition += " AND R.CARDNO = ?";
        values << card;
    }
    if (!from_.isEmpty() && !to_.isEmpty()) {
        condition += " AND R.IOSDATE >= ? AND R.IOSDATE <= ?";
        values << from_ << to_;
    }
    return read(condition, values);
}

// Tries the code as typed, then padded to eight characters as NormaliseCard would: "123" tries
// "123", then "00000123". Returns the first stored code found, or empty.
QString PunchService::cardOf(const QString& code) const
{
    const QString typed = code.trimmed();
    if (typed.isEmpty())
        return {};
    for (const QString& candidate : {typed, QString("00000000" + typed).right(8)}) {
        QSqlQuery q = database().prepare("SELECT PERSONELSCODE FROM IOPERSONELS WHERE PERSONELSCODE = ?");
        q.addBindValue(candidate);
        db::Database::run(q);
        if (q.next())
            return q.value(0).toString();
    }
    return {};
}

// Rewrites the record in canonical form: a trimmed card, the date re-rendered from its day number,
// the time cut to whole minutes, IOMDATE derived from both, IOUPDATET forced to 1 and a blank
// SETIOMODE set to 0. The second argument is not used.
void PunchService::check(Record& record, bool)
{
    const QString card = record.value("CARDNO").toString().trimmed();
    if (card.isEmpty())
        throw UserError(kNoCardMessage);
    const QString date = record.value("IOSDATE").toString().trimmed();
    int32_t day = 0;
    // A date made only of slashes and blanks gets the wrong-date message without being parsed.
    if (QString(date).remove('/').trimmed().isEmpty() || !encodeDate(date, day))
        throw UserError(kWrongPunchDateMessage);
    const auto time = ReadTimeStrict(record.value("IOTIME").toString().toStdString());
    if (!time)
        throw UserError(kWrongPunchTimeMessage);
    const int minutes = static_cast<int>(*time / kMinute);
    record.insert("CARDNO", card);
    record.insert("IOSDATE", QString::fromStdString(DayNumberToJalali(day)));
    record.insert("IOTIME", QString::fromStdString(TimeText(minutes * kMinute)));
    record.insert("IOMDATE", database().dateTimeParam(DayNumberToDateTime(day) + minutes / 1440.0));
    record.insert("IOUPDATET", 1);
    if (record.value("SETIOMODE").isNull() || record.value("SETIOMODE").toString().trimmed().isEmpty())
        record.insert("SETIOMODE", 0);
}

// A Time amount must be at least one minute, and seconds are dropped by the division; Days must be
// 1 to 366. back negates it: "01:30" back gives -90.
PunchShift ReadPunchShift(PunchShift::Kind kind, const QString& amount, bool back)
{
    PunchShift shift{kind, 0};
    if (kind == PunchShift::Kind::Time) {
        const auto t = ReadTimeStrict(amount.toStdString());
        if (!t || *t < kMinute)
            throw UserError(kWrongShiftTimeMessage, amount.toStdString());
        shift.amount = static_cast<int>(*t / kMinute);
    } else {
        bool ok = false;
        shift.amount = amount.trimmed().toInt(&ok);
        if (!ok || shift.amount < 1 || shift.amount > 366)
            throw UserError(kWrongShiftDaysMessage, amount.toStdString());
    }
    if (back)
        shift.amount = -shift.amount;
    return shift;
}

// Everything runs in one transaction. stop returns before commit, with changed 0, and ids no
// longer in the table are skipped. A stored date or time that cannot be read throws and keeps
// nothing. Progress is reported every 100 ids and at the last.
ShiftResult ShiftPunches(db::Database& db, const QList<qint64>& ids, const PunchShift& shift,
    const std::atomic<bool>& stop, const LoopProgress& progress)
{
    ShiftResult result;
    db::Transaction tx(db);
    PunchService service(db);
    QSqlQuery read = db.prepare(
        "SELECT FILERECORDID, CARDNO, SETIOMODE, IOMDATE, IOSDATE, IOTIME, IOUPDATET FROM IOFILERECORD "
        "WHERE FILERECORDID = ?");
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (stop) {
            result = ShiftResult{0, true};
            return result; // the transaction rolls back
        }
        read.addBindValue(ids[i]);
        db::Database::run(read);
        if (!read.next()) {
            read.finish();
            continue;
        }
        Record r{{"FILERECORDID", read.value(0)}, {"CARDNO", read.value(1)}, {"SETIOMODE", read.value(2)},
            {"IOMDATE", read.value(3)}, {"IOSDATE", read.value(4)}, {"IOTIME", read.value(5)},
            {"IOUPDATET", read.value(6)}};
        // finish releases the result so the same prepared query can be bound again for the next
        // id.
        read.finish();
        const auto day = TryJalaliToDayNumber(r.value("IOSDATE").toString().trimmed().toStdString());
        const auto time = ReadTimeStrict(r.value("IOTIME").toString().toStdString());
        if (!day)
            throw UserError(kWrongPunchDateMessage, r.value("IOSDATE").toString().toStdString());
        if (!time)
            throw UserError(kWrongPunchTimeMessage, r.value("IOTIME").toString().toStdString());
        int32_t newDay = *day;
        int minutes = static_cast<int>(*time / kMinute);
        if (shift.kind == PunchShift::Kind::Time) {
            // 23:30 plus 90 gives total 1500: one day on, 60 minutes (01:00). 00:30 minus 90 gives
            // -60: one day back, 1380 minutes (23:00).
            const int total = minutes + shift.amount;
            newDay += floorDiv(total, kMinutesPerDay);
            minutes = total - floorDiv(total, kMinutesPerDay) * kMinutesPerDay;
        } else {
            newDay += shift.amount;
        }
        r.insert("IOSDATE", QString::fromStdString(DayNumberToJalali(newDay)));
        r.insert("IOTIME", QString::fromStdString(TimeText(minutes * kMinute)));
        service.save(r, false);
        ++result.changed;
        if (progress && (i % 100 == 0 || i + 1 == ids.size()))
            progress(i + 1, ids.size());
    }
    tx.commit();
    return result;
}

} // namespace qelvan::punches
