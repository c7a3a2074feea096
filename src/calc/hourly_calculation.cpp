/*
 * Rebuilds Temp_Calctime from every stored punch of the selected employees who are still employed.
 * Cards are gathered first, then punches are fed in date and time order to one SpanBuilder per
 * card. The spans of each builder are written in card order inside one transaction, after the
 * table's old rows are deleted.
 */
#include "calc/hourly_calculation.h"

#include "calc/engine/hourly_spans.h"
#include "core/user_error.h"
#include "db/batch_insert.h"
#include "db/database.h"
#include "db/employment.h"

#include <QHash>
#include <QSqlQuery>

namespace qelvan::calc {

HourlyReport CalculateHourlySpans(db::Database& db, const WorkSelection& selection, bool limited)
{
    int limit = 0;
    if (limited) {
        // Only the first organisation row's MinutOfDay is used, and a null or 0 value stops the
        // limited run.
        QSqlQuery q = db.prepare("SELECT MinutOfDay FROM IOMOSHAKHASATSAZMAN ORDER BY MOSHAKHASATSAZMANID");
        db::Database::run(q);
        limit = q.next() && !q.value(0).isNull() ? q.value(0).toInt() : 0;
        if (limit == 0)
            throw UserError(kNoDayLimitMessage);
    }
    HourlyReport report;
    QHash<QString, SpanBuilder> builders; // by card
    QStringList cards;
    {
        QSqlQuery q = db.prepare(
            "SELECT PERSONELSID, PERSONELSCODE, PERSONELSTARIKHTARK FROM IOPERSONELS ORDER BY PERSONELSID");
        db::Database::run(q);
        while (q.next()) {
            if (!db::StillEmployed(q.value(2)))
                continue;
            if (!selection.persons.includes(q.value(0).toInt()))
                continue;
            const QString card = q.value(1).toString();
            // Employees who share a card share one builder, and the card is listed only once.
            if (!builders.contains(card)) {
                builders.insert(card, SpanBuilder());
                cards << card;
            }
        }
    }
    // persons counts distinct cards, not employee rows.
    report.persons = static_cast<int>(cards.size());
    {
        // Every stored punch takes part, whatever the period.
        QSqlQuery q = db.prepare("SELECT CARDNO, IOSDATE, IOTIME FROM IOFILERECORD ORDER BY IOSDATE, IOTIME");
        db::Database::run(q);
        while (q.next()) {
            const auto found = builders.find(q.value(0).toString());
            // Punches of cards outside the selection are skipped.
            if (found != builders.end())
                found->add(q.value(1).toString().toStdString(), q.value(2).toString().toStdString());
        }
    }
    db::Transaction tx(db);
    db.exec("DELETE FROM Temp_Calctime");
    db::BatchInsert insert(
        db, "Temp_Calctime", {"cardno", "Datein", "InTime", "dateout", "OutTime", "SumTime", "MinutOfDay"});
    for (const QString& card : cards)
        for (const PresenceSpan& s : builders.constFind(card)->spans())
            insert.add({card, QString::fromStdString(s.Datein), s.InTime,
                s.dateout.empty() ? QVariant(QMetaType(QMetaType::QString))
                                  : QString::fromStdString(s.dateout),
                s.OutTime, s.dateout.empty() ? QVariant(QMetaType(QMetaType::Int)) : QVariant(s.SumTime),
                limit});
    insert.flush();
    report.spans = static_cast<int>(insert.written());
    tx.commit();
    return report;
}

} // namespace qelvan::calc
