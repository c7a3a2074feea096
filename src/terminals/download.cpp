#include "terminals/download.h"

#include "calendar/dz_jalali_calender.h"
#include "db/database.h"
#include "terminals/protocol.h"
#include "terminals/terminal_registry.h"

#include <QSqlQuery>

#include <cstdio>

namespace qelvan::terminals {

using punches::LogPunch;

LogPunch ToListRow(const DriverPunch& p)
{
    LogPunch row;
    row.CARDNO = punches::NormaliseCard(p.card);
    const int64_t days = DaysFromGregorian(p.year, p.month, p.day);
    row.IOMDATE = static_cast<double>(days) + (p.hour * 3600 + p.minute * 60 + p.second) / 86400.0;
    row.IOSDATE = FormatJalaliDate(JalaliFromDays(days));
    char time[8];
    std::snprintf(time, sizeof time, "%02d:%02d", p.hour, p.minute);
    row.IOTIME = time;
    return row;
}

namespace {

int MarkerKind(const std::string& card, const punches::MarkerCards& markers)
{
    if (!punches::IsUnsetCard(markers.leave) && card == markers.leave)
        return 1;
    if (!punches::IsUnsetCard(markers.mission) && card == markers.mission)
        return 2;
    return 0;
}

std::string StampOf(const DriverPunch& p)
{
    return proto::TimeText(proto::PunchTime{p.year, p.month, p.day, p.hour, p.minute, p.second});
}

} // namespace

void AppendPunch(std::vector<LogPunch>& rows, LogPunch punch, const punches::MarkerCards& markers)
{
    const int kind = rows.empty() ? 0 : MarkerKind(rows.back().CARDNO, markers);
    if (kind != 0) {
        punch.SETIOMODE = kind;
        punch.line = rows.back().line;
        rows.back() = std::move(punch);
        return;
    }
    punch.SETIOMODE = 0;
    punch.line = static_cast<int>(rows.size()) + 1;
    rows.push_back(std::move(punch));
}

void AddWithRunningMode(
    std::vector<LogPunch>& rows, LogPunch punch, int& mode, const punches::MarkerCards& markers)
{
    if (const int kind = MarkerKind(punch.CARDNO, markers)) {
        mode = kind;
        return;
    }
    punch.SETIOMODE = mode;
    punch.line = static_cast<int>(rows.size()) + 1;
    rows.push_back(std::move(punch));
    mode = 0;
}

DownloadResult DownloadPunches(
    TerminalDriver& driver, bool all, const std::string& since, const punches::MarkerCards& markers)
{
    DownloadResult result;
    if (!driver.setEnabled(false)) {
        result.error = kDisableFailed;
        return result;
    }
    const DriverStatus status = driver.startRead(all, since);
    int mode = 0;
    while (std::optional<DriverPunch> p = driver.next()) {
        ++result.read;
        const std::string stamp = StampOf(*p);
        if (stamp > result.lastPunch)
            result.lastPunch = stamp;
        if (driver.markerRule() == MarkerRule::Append)
            AppendPunch(result.rows, ToListRow(*p), markers);
        else
            AddWithRunningMode(result.rows, ToListRow(*p), mode, markers);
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
    if (result.stopped)
        return result;
    RememberLastPunch(db, deviceId, lastPunch);
    tx.commit();
    return result;
}

NamesResult SendNames(db::Database& db, TerminalDriver& driver, const std::atomic<bool>& stop)
{
    NamesResult result;
    if (!driver.setEnabled(false)) {
        result.error = kDisableFailed;
        return result;
    }
    QSqlQuery q = db.prepare(
        "select PERSONELSCODE, PERSONELSLASTNAMES, PERSONELSFIRSTNAME from IOPERSONELS order by PERSONELSID");
    db::Database::run(q);
    QStringList skipped;
    while (q.next() && !stop.load()) {
        bool numeric = false;
        const QString codeText = q.value(0).toString().trimmed();
        const int code = codeText.toInt(&numeric);
        if (!numeric) {
            skipped.append(codeText);
            continue;
        }
        const QString name
            = (q.value(1).toString().trimmed() + " " + q.value(2).toString().trimmed()).trimmed();
        const DriverStatus status = driver.sendName(code, name);
        if (!status) {
            result.error = status.reason;
            break;
        }
        ++result.sent;
    }
    if (result.error.isEmpty() && !skipped.isEmpty())
        result.error = "کد پرسنلي عددي نيست و نام فرستاده نشد: " + skipped.mid(0, 5).join("، ");
    driver.setEnabled(true);
    return result;
}

} // namespace qelvan::terminals
