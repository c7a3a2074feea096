/*
 * Composes each person's work-summary text from SmsConfig and report totals, and sends it to every
 * person of a selection through a transport the caller supplies. SendWorkSummaries reads the
 * config, the active persons' mobile numbers and the selection's totals. It then walks the totals
 * in order, composing each message and handing it to the transport. It counts what was sent,
 * skipped or failed into SmsOutcome, whose summaryText gives the tally shown to the user.
 */
#include "sms/work_summary.h"

#include "core/user_error.h"
#include "db/database.h"

#include <QHash>
#include <QSqlQuery>

namespace qelvan::sms {

QString ComposeWorkSummary(const SmsConfig& c, const reports::PersonTotals& t)
{
    // Every line, the last included, is closed by this character; with every flag off and no
    // header or footer the text is empty.
    const QChar cr(13);
    QString text;
    auto line = [&](const QString& s) { text += s + cr; };
    // A total is written only when its flag is on, as its label followed by MinuteSumText of its
    // minutes.
    auto total = [&](bool on, const char* label, long long minutes) {
        if (on)
            line(QString::fromUtf8(label) + reports::MinuteSumText(minutes));
    };
    if (!c.title1.isEmpty())
        line(c.title1);
    if (!c.title2.isEmpty())
        line(c.title2);
    total(c.karkard, "کارکرد:", t.sumWorking);
    total(c.tatil, "تعطيل کاري:", t.sumOverTimeHoliday);
    total(c.ezafAv, "اض.اول:", t.sumOverTimeFirst);
    total(c.ezafAkh, "اض.آخر:", t.sumOverTimeLast);
    total(c.ezafKol, "اض.کل:", t.sumOverTime);
    total(c.kasrAv, "تاخير:", t.sumDelay);
    total(c.kasrAkh, "تعجيل:", t.sumHurry);
    total(c.kasrKol, "کسرکار:", t.sumUnderTime);
    total(c.morkhasi, "مرخصي:", t.sumMorakhasi);
    total(c.mamoriat, "ماموريت:", t.sumMamoryat);
    if (!c.footer1.isEmpty())
        line(c.footer1);
    if (!c.footer2.isEmpty())
        line(c.footer2);
    return text;
}

QString SmsOutcome::summaryText() const
{
    QString text = QString("ارسال شد: %1، رد شد: %2، ناموفق: %3").arg(sent).arg(skipped).arg(failed);
    for (const SmsFailure& f : failures)
        text += QString("\n%1 (%2): %3").arg(f.name).arg(f.personId).arg(f.reason);
    return text;
}

SmsOutcome SendWorkSummaries(db::Database& db, const calc::WorkSelection& selection, const SmsTransport& send,
    const std::atomic<bool>& stop, const SmsProgress& progress)
{
    SmsOutcome outcome;
    const SmsConfig config = LoadSmsConfig(db);
    // Returns before any query, with every count left at zero.
    if (!config.enabled) {
        outcome.switchedOff = true;
        return outcome;
    }
    // The active persons and their mobile numbers.
    QHash<int, QString> mobiles;
    {
        // Only active persons are loaded. A person who has totals but is inactive finds no number
        // and is counted as skipped, like one whose number is blank after trimming.
        QSqlQuery q = db.prepare("SELECT PERSONELSID, PERSONELSMOB FROM IOPERSONELS WHERE IsActive = 1");
        db::Database::run(q);
        while (q.next())
            mobiles.insert(q.value(0).toInt(), q.value(1).toString().trimmed());
    }
    const QList<reports::PersonTotals> rows = reports::LoadPersonTotals(db, selection);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Stop is checked before each person, so a message already handed to the transport is
        // finished. Persons not reached are counted nowhere.
        if (stop) {
            outcome.stopped = true;
            break;
        }
        const reports::PersonTotals& t = rows[i];
        if (progress)
            progress(static_cast<int>(i * 100 / rows.size()), t.fullName);
        const auto found = mobiles.constFind(t.personId);
        if (found == mobiles.constEnd() || found->isEmpty()) {
            ++outcome.skipped;
            continue;
        }
        try {
            // Only UserError is caught. It records the person and the reason, joining message and
            // detail with ": " when there is a detail, and the loop goes on.
            send(*found, ComposeWorkSummary(config, t));
            ++outcome.sent;
        } catch (const UserError& e) {
            ++outcome.failed;
            outcome.failures.push_back({t.personId, t.fullName,
                QString::fromStdString(e.detail().empty() ? e.message() : e.message() + ": " + e.detail())});
        }
    }
    // The closing 100 with an empty status is reported after a stop or an empty selection too.
    if (progress)
        progress(100, {});
    return outcome;
}

} // namespace qelvan::sms
