#include "terminals/download.h"

#include "calendar/date_time_value.h"
#include "calendar/jalali_day_number.h"
#include "db/database.h"
#include "terminals/protocol.h"
#include "terminals/terminal_registry.h"

#include <QDateTime>
#include <QSqlQuery>

namespace qelvan::terminals {

using punches::Punch;
using punches::PunchKind;

Punch ToPunch(const DriverPunch& p)
{
    Punch punch;
    punch.card = punches::NormaliseCard(p.card);
    punch.day = static_cast<int32_t>(DaysFromGregorian(p.year, p.month, p.day) + kDateTimeZeroDayNumber);
    punch.minute = p.hour * 60 + p.minute;
    punch.second = p.second;
    return punch;
}

namespace {

PunchKind MarkerKind(const std::string& card, const punches::MarkerCards& markers)
{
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

PunchWindow PunchWindow::AroundNow()
{
    const QDateTime limit = QDateTime::currentDateTime().addDays(1);
    const QDate d = limit.date();
    const QTime t = limit.time();
    PunchWindow window;
    window.latest = {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
    return window;
}

std::optional<QString> PunchFault(const DriverPunch& p, const PunchWindow& window)
{
    if (p.card.empty())
        return QString("شماره کارت خالي است");
    if (p.card.find_first_not_of("0123456789") != std::string::npos)
        return QString("شماره کارت «%1» فقط از رقم نيست")
            .arg(QString::fromStdString(punches::EscapeForMessage(p.card)));
    const proto::PunchTime time{p.year, p.month, p.day, p.hour, p.minute, p.second};
    if (p.month < 1 || p.month > 12 || p.day < 1 || p.day > GregorianMonthLength(p.year, p.month)
        || p.hour < 0 || p.hour > 23 || p.minute < 0 || p.minute > 59 || p.second < 0 || p.second > 59)
        return QString("زمان %1 وجود ندارد").arg(QString::fromStdString(proto::TimeText(time)));
    if (time < window.earliest || time > window.latest)
        return QString("زمان %1 خارج از بازه قابل قبول است (ساعت دستگاه را بررسي کنيد)")
            .arg(QString::fromStdString(proto::TimeText(time)));
    return std::nullopt;
}

QString RefusedText(int refused, const QString& sample)
{
    if (refused == 0)
        return {};
    return QString("%1 تردد نادرست دستگاه کنار گذاشته شد؛ نمونه: %2").arg(refused).arg(sample);
}

void AppendPunch(std::vector<Punch>& rows, Punch punch, const punches::MarkerCards& markers)
{
    const PunchKind kind = rows.empty() ? PunchKind::Punch : MarkerKind(rows.back().card, markers);
    if (kind != PunchKind::Punch) {
        punch.kind = kind;
        punch.line = rows.back().line;
        rows.back() = std::move(punch);
        return;
    }
    punch.kind = PunchKind::Punch;
    punch.line = static_cast<int>(rows.size()) + 1;
    rows.push_back(std::move(punch));
}

void AddWithRunningMode(
    std::vector<Punch>& rows, Punch punch, PunchKind& kind, const punches::MarkerCards& markers)
{
    if (const PunchKind marked = MarkerKind(punch.card, markers); marked != PunchKind::Punch) {
        kind = marked;
        return;
    }
    punch.kind = kind;
    punch.line = static_cast<int>(rows.size()) + 1;
    rows.push_back(std::move(punch));
    kind = PunchKind::Punch;
}

DownloadResult DownloadPunches(TerminalDriver& driver, bool all, const std::string& since,
    const punches::MarkerCards& markers, const PunchWindow& window)
{
    DownloadResult result;
    if (!driver.setEnabled(false)) {
        result.error = kDisableFailed;
        return result;
    }
    const DriverStatus status = driver.startRead(all, since);
    PunchKind kind = PunchKind::Punch;
    while (std::optional<DriverPunch> p = driver.next()) {
        ++result.read;
        if (const std::optional<QString> fault = PunchFault(*p, window)) {
            if (result.refused++ == 0)
                result.refusedSample = *fault;
            continue;
        }
        const std::string stamp = StampOf(*p);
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
    while (q.next()) {
        if (stop.load()) {
            result.stopped = true;
            result.error = kNamesStopped;
            break;
        }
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
