/*
 * Turns a terminal's raw punches into punch-list rows, stores them, and sends personnel names to a
 * terminal. DownloadPunches disables the driver and reads punches one by one, keeping the latest
 * stamp. It folds marker cards into rows by the rule the driver's markerRule picks, then enables
 * the terminal again. StoreDownload stores those rows and records the latest stamp in one
 * transaction. SendNames feeds codes and names from IOPERSONELS to the terminal between a disable
 * and an enable.
 */
#include "terminals/download.h"

#include "calendar/date_time_value.h"
#include "calendar/jalali_day_number.h"
#include "db/database.h"
#include "terminals/protocol.h"
#include "terminals/terminal_registry.h"

#include <QSqlQuery>

namespace qelvan::terminals {

using punches::Punch;
using punches::PunchKind;

Punch ToPunch(const DriverPunch& p)
{
    Punch punch;
    punch.card = punches::NormaliseCard(p.card);
    // The count from DaysFromGregorian is shifted by kDateTimeZeroDayNumber into the day numbering
    // the punch list uses.
    punch.day = static_cast<int32_t>(DaysFromGregorian(p.year, p.month, p.day) + kDateTimeZeroDayNumber);
    // Minutes since midnight: 14:05 gives 845; the seconds are kept apart.
    punch.minute = p.hour * 60 + p.minute;
    punch.second = p.second;
    return punch;
}

namespace {

PunchKind MarkerKind(const std::string& card, const punches::MarkerCards& markers)
{
    // An unset marker card matches nothing, so a card equal to it stays an ordinary punch.
    if (!punches::IsUnsetCard(markers.leave) && card == markers.leave)
        return PunchKind::Leave;
    if (!punches::IsUnsetCard(markers.mission) && card == markers.mission)
        return PunchKind::Mission;
    return PunchKind::Punch;
}

std::string StampOf(const DriverPunch& p)
{
    return proto::TimeText(proto::PunchTime{p.year, p.month, p.day, p.hour, p.minute, p.second});
}

} // namespace

void AppendPunch(std::vector<Punch>& rows, Punch punch, const punches::MarkerCards& markers)
{
    // The previous row is tested, not the new punch. A marker card is first stored as a plain row,
    // and the next punch takes its place and its line number. A marker read last stays an ordinary
    // row.
    const PunchKind kind = rows.empty() ? PunchKind::Punch : MarkerKind(rows.back().card, markers);
    if (kind != PunchKind::Punch) {
        punch.kind = kind;
        punch.line = rows.back().line;
        rows.back() = std::move(punch);
        return;
    }
    punch.kind = PunchKind::Punch;
    // Lines count from 1, and a replaced row keeps its number, so the numbering has no gaps.
    punch.line = static_cast<int>(rows.size()) + 1;
    rows.push_back(std::move(punch));
}

void AddWithRunningMode(
    std::vector<Punch>& rows, Punch punch, PunchKind& kind, const punches::MarkerCards& markers)
{
    // A marker adds no row; its kind waits for the next ordinary punch, and a later marker
    // replaces an earlier one.
    if (const PunchKind marked = MarkerKind(punch.card, markers); marked != PunchKind::Punch) {
        kind = marked;
        return;
    }
    punch.kind = kind;
    punch.line = static_cast<int>(rows.size()) + 1;
    rows.push_back(std::move(punch));
    // The kind applies to one punch only.
    kind = PunchKind::Punch;
}

DownloadResult DownloadPunches(
    TerminalDriver& driver, bool all, const std::string& since, const punches::MarkerCards& markers)
{
    DownloadResult result;
    // When the terminal cannot be disabled nothing is read and no enable is attempted.
    if (!driver.setEnabled(false)) {
        result.error = kDisableFailed;
        return result;
    }
    const DriverStatus status = driver.startRead(all, since);
    PunchKind kind = PunchKind::Punch;
    // Punches are drained whatever startRead reported; its status is used only after the loop.
    while (std::optional<DriverPunch> p = driver.next()) {
        ++result.read;
        const std::string stamp = StampOf(*p);
        // Fixed-width "yyyy-MM-dd HH:mm:ss" stamps sort as text, and the empty starting value is
        // below any stamp.
        if (stamp > result.lastPunch)
            result.lastPunch = stamp;
        if (driver.markerRule() == MarkerRule::Append)
            AppendPunch(result.rows, ToPunch(*p), markers);
        else
            AddWithRunningMode(result.rows, ToPunch(*p), kind, markers);
    }
    result.complete = status.ok;
    result.error = status.reason;
    // A terminal whose connection broke cannot be enabled; it enables itself
    // when the session ends.
    result.enableStatus = driver.setEnabled(true) ? kEnabled : kEnableFailed;
    return result;
}

punches::StoreResult StoreDownload(db::Database& db, int deviceId, const punches::StoreRequest& request,
    const std::string& lastPunch, const std::atomic<bool>& stop, const punches::LoopProgress& progress)
{
    db::Transaction tx(db);
    punches::StoreResult result = punches::StorePunches(db, request, stop, progress);
    // A stop returns before RememberLastPunch and commit, so the terminal's marker is not moved.
    if (result.stopped)
        return result;
    RememberLastPunch(db, deviceId, lastPunch);
    tx.commit();
    return result;
}

NamesResult SendNames(db::Database& db, TerminalDriver& driver, const std::atomic<bool>& stop)
{
    NamesResult result;
    // As in DownloadPunches, a failed disable sends nothing and skips the enable.
    if (!driver.setEnabled(false)) {
        result.error = kDisableFailed;
        return result;
    }
    QSqlQuery q = db.prepare(
        "select PERSONELSCODE, PERSONELSLASTNAMES, PERSONELSFIRSTNAME from IOPERSONELS order by PERSONELSID");
    db::Database::run(q);
    QStringList skipped;
    while (q.next()) {
        // Checked before each row, so a name already being sent is finished first.
        if (stop.load()) {
            result.stopped = true;
            result.error = kNamesStopped;
            break;
        }
        bool numeric = false;
        const QString codeText = q.value(0).toString().trimmed();
        // A code such as "0012" is sent as 12; an empty code or one with letters is skipped.
        const int code = codeText.toInt(&numeric);
        if (!numeric) {
            skipped.append(codeText);
            continue;
        }
        // The outer trim drops the joining space when either part of the name is empty.
        const QString name
            = (q.value(1).toString().trimmed() + " " + q.value(2).toString().trimmed()).trimmed();
        const DriverStatus status = driver.sendName(code, name);
        // The first failed send ends the loop with the driver's reason, and the later names are
        // not sent.
        if (!status) {
            result.error = status.reason;
            break;
        }
        ++result.sent;
    }
    // Skipped codes are reported only when nothing else went wrong, and at most the first five are
    // named.
    if (result.error.isEmpty() && !skipped.isEmpty())
        result.error = "کد پرسنلي عددي نيست و نام فرستاده نشد: " + skipped.mid(0, 5).join("، ");
    // The enable is attempted after a stop or a failure too, and its result is not used.
    driver.setEnabled(true);
    return result;
}

} // namespace qelvan::terminals
