/*
 * Records punches as they arrive from up to four watched terminals, and lists the day's punches
 * for display. connectAll opens every registered terminal and keeps those with machine numbers 1
 * to 4 as gates. Each poll reopens any closed gate, reads the punches after the terminal's
 * remembered last punch, stores each one through RecordLivePunch and remembers the newest.
 * DayPunches reads back what was stored, joined with the person's name and photo.
 */
#include "terminals/live_monitor.h"

#include "db/database.h"
#include "punches/log_reader.h"
#include "terminals/download.h"

#include <QSqlQuery>

#include <cmath>
#include <cstdio>

namespace qelvan::terminals {

QList<ShownPunch> DayPunches(db::Database& db, const QString& jalaliDate)
{
    QSqlQuery q
        = db.prepare("select r.MACHINNO, r.IOTIME, p.PERSONELSFIRSTNAME, p.PERSONELSLASTNAMES, p.PERSONELSAX "
                     "from IOFILERECORD r left join IOPERSONELS p on p.PERSONELSCODE = r.CARDNO "
                     "where r.IOSDATE = ? order by r.IOMDATE desc, r.FILERECORDID desc");
    q.addBindValue(jalaliDate);
    db::Database::run(q);
    QList<ShownPunch> rows;
    while (q.next())
        rows.append(ShownPunch{q.value(0).toInt(), q.value(1).toString(),
            (q.value(2).toString().trimmed() + " " + q.value(3).toString().trimmed()).trimmed(),
            q.value(4).toByteArray()});
    return rows;
}

LiveOutcome RecordLivePunch(db::Database& db, const DriverPunch& punch, int machine)
{
    const punches::Punch row = ToPunch(punch);
    const QString date = QString::fromStdString(row.dateText());
    const QString time = QString::fromStdString(row.timeText());
    QSqlQuery person = db.prepare("select PERSONELSCODE from IOPERSONELS where PERSONELSCODE = ?");
    person.addBindValue(QString::fromStdString(row.card));
    db::Database::run(person);
    // The card must match a stored PERSONELSCODE, and the stored code rather than the punch's text
    // is what gets written below.
    if (!person.next())
        return LiveOutcome::UnknownCard;
    const QString card = person.value(0).toString();

    // The duplicate check and the insert run in one transaction, which is committed only after the
    // insert.
    db::Transaction tx(db);
    QSqlQuery there
        = db.prepare("select count(*) from IOFILERECORD where CARDNO = ? and IOSDATE = ? and IOTIME = ?");
    there.addBindValue(card);
    there.addBindValue(date);
    there.addBindValue(time);
    db::Database::run(there);
    // A duplicate is a row with the same card, IOSDATE and IOTIME text.
    if (there.next() && there.value(0).toInt() > 0)
        return LiveOutcome::AlreadyThere;
    QSqlQuery insert = db.prepare(
        "insert into IOFILERECORD (CARDNO, IOSDATE, IOMDATE, IOTIME, MACHINNO) values (?, ?, ?, ?, ?)");
    insert.addBindValue(card);
    insert.addBindValue(date);
    // Whole minutes, as the punch's date and HH:mm read back as a date-time.
    const double minutes = std::floor(row.dateTime() * 1440.0 + 1e-6) / 1440.0;
    insert.addBindValue(db.dateTimeParam(minutes));
    insert.addBindValue(time);
    insert.addBindValue(machine);
    db::Database::run(insert);
    tx.commit();
    return LiveOutcome::Recorded;
}

LiveMonitor::LiveMonitor(db::Database& db, DriverFactory factory, DriverOptions options)
    : db_(db)
    , factory_(std::move(factory))
    , options_(std::move(options))
{
}

LiveMonitor::~LiveMonitor()
{
    closeAll();
}

QStringList LiveMonitor::connectAll()
{
    closeAll();
    QStringList lines;
    // A new chooser is made on each call, so a model without a family takes the kind of the
    // previous terminal in registry order, or FK524PXN for the first.
    DriverChooser chooser;
    for (const Terminal& t : LoadTerminals(db_)) {
        const DriverKind kind = chooser.choose(t.type);
        auto gate = std::make_unique<Gate>();
        gate->terminal = t;
        gate->driver = factory_(kind);
        gate->driver->setOptions(options_);
        const DriverStatus status = gate->driver->open(t.address());
        lines.append(t.name + ": "
            + (status.ok ? QString("ارتباط با دستگاه برقرارشد")
                         : QString("ارتباط با دستگاه امکانپذير نمي باشد")));
        // Only machines 1 to 4 have a gate; the others are not watched.
        if (status.ok && t.machine >= 1 && t.machine <= kGateCount)
            gates_[static_cast<size_t>(t.machine - 1)] = std::move(gate);
        else if (status.ok)
            gate->driver->close();
    }
    return lines;
}

bool LiveMonitor::reconnect(Gate& gate, QStringList& messages)
{
    // A gate that is still open is used as it is; only a closed one is opened again.
    if (gate.driver->isOpen())
        return true;
    const DriverStatus status = gate.driver->open(gate.terminal.address());
    if (!status.ok)
        messages.append(gate.terminal.name + ": " + status.reason);
    return status.ok;
}

LiveMonitor::PollResult LiveMonitor::poll()
{
    PollResult result;
    for (const std::unique_ptr<Gate>& gate : gates_) {
        if (!gate || !reconnect(*gate, result.messages))
            continue;
        const std::string since = LastPunchOf(db_, gate->terminal.id);
        // Only punches after the remembered last punch are asked for. Punches read before a
        // failure still come out of next() below and are recorded.
        const DriverStatus status = gate->driver->startRead(false, since);
        std::string latest;
        while (std::optional<DriverPunch> p = gate->driver->next()) {
            const LiveOutcome outcome = RecordLivePunch(db_, *p, gate->terminal.machine);
            if (outcome == LiveOutcome::Recorded)
                ++result.recorded;
            else if (outcome == LiveOutcome::UnknownCard)
                result.messages.append(
                    kUnknownCard + QString::fromStdString(punches::NormaliseCard(p->card)));
            char text[24];
            std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", p->year, p->month, p->day,
                p->hour, p->minute, p->second);
            // The zero-padded text sorts in the same order as the times, so a plain string
            // comparison finds the newest punch.
            if (text > latest)
                latest = text;
        }
        // Stored before the failure check, so punches that were already recorded are not asked for
        // again on the next tick.
        RememberLastPunch(db_, gate->terminal.id, latest);
        if (!status.ok) {
            // Opened again on the next tick.
            result.messages.append(gate->terminal.name + ": " + status.reason);
            gate->driver->close();
            continue;
        }
        // The result of enabling the terminal is not checked.
        gate->driver->setEnabled(true);
    }
    return result;
}

void LiveMonitor::closeAll()
{
    for (std::unique_ptr<Gate>& gate : gates_) {
        if (gate && gate->driver)
            gate->driver->close();
        // Each slot is emptied, so gates() shows no terminal after closing.
        gate.reset();
    }
}

} // namespace qelvan::terminals
