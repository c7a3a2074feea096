/*
 * Builds the named datasets of the leave and mission reports from the row loaders of
 * leave_report_data.h, turning day counts and minutes into display text. LoadLeaveReport reads the
 * year and month from the selection's first day text (the last day's for Balance). It picks one
 * builder by report kind and adds that dataset and any header texts to the report data. Each
 * builder's value list must follow its dataset's column list position by position. Durations split
 * by the organisation's day length come from db::MinutesPerWorkingDay, while the monthly summary
 * uses fixed 480-minute days.
 */
#include "reports/leave_reports.h"

#include "calendar/persian_names.h"
#include "db/organisation.h"
#include "reports/leave_report_data.h"

#include <QHash>

#include <cstdlib>

namespace qelvan::reports {

namespace {

QString dayCount(long long days)
{
    return QString::number(days);
}

// Days of the day length and "h:m" of the rest.
std::pair<QString, QString> splitText(long long minutes, int minutesPerDay)
{
    const WorkDaySplit s = SplitWorkDays(minutes, minutesPerDay);
    // Example: 1000 minutes at 480 a day give "2" and "0:40"; hours and minutes are recombined so
    // HourMinuteText can format them.
    return {QString::number(s.days), HourMinuteText(s.hours * 60 + s.minutes)};
}

QString monthName(int month)
{
    // The month name's bytes are read as UTF-8 with an explicit length, so no terminating zero is
    // needed.
    return QString::fromUtf8(
        JalaliMonthName(month).data(), static_cast<qsizetype>(JalaliMonthName(month).size()));
}

Dataset recordList(db::Database& db, const calc::WorkSelection& selection, bool leave)
{
    const QList<LeaveRecordRow> records = LoadRecords(db, leave ? RecordTable::Leave : RecordTable::Mission,
        selection.days, selection.scope, leave ? RecordOrder::ByCode : RecordOrder::ByPerson);
    QStringList columns = {"PERSONELSID", "PERSONELSCODE", "PERSONELSFIRSTNAME", "PERSONELSLASTNAMES",
        "KindName", "MAMORYATFROMDATE", "MAMORYATTODATE", "MAMORYATFROMH", "MAMORYATTOH", "TypeText",
        "DayCount", "tozih"};
    // Three leave kinds or two mission kinds, each adding one days column and one hours column.
    const int kinds = leave ? 3 : 2;
    for (int k = 1; k <= kinds; ++k)
        columns << QString("Days%1").arg(k) << QString("Hours%1").arg(k);
    Dataset d(leave ? "LeaveDetail" : "MissionDetail", columns);
    // The totals are computed once, and every row of a person carries the same totals for each
    // kind.
    const QHash<int, KindTotals> totals = TotalsByPerson(records);
    for (const LeaveRecordRow& r : records) {
        const KindTotals t = totals.value(r.personId);
        QVariantList row = {r.personId, r.personCode, r.firstName, r.lastName, r.kindName, r.fromDate,
            r.toDate, r.fromTime, r.toTime, r.typeText(), r.hourly ? QString() : dayCount(r.days), r.remarks};
        for (int k = 0; k < kinds; ++k)
            row << dayCount(t.days[k]) << HourMinuteText(t.minutes[k]);
        d.addRow(std::move(row));
    }
    return d;
}

Dataset summary(db::Database& db, const calc::WorkSelection& selection)
{
    const QList<LeaveRecordRow> records
        = LoadRecords(db, RecordTable::Leave, selection.days, selection.scope, RecordOrder::ByPerson);
    Dataset d("LeaveSummary",
        {"RowNo", "PERSONELSID", "PERSONELSFIRSTNAME", "PERSONELSLASTNAMES", "Days1", "Hours1", "Days2",
            "Hours2", "Days3", "Hours3"});
    const QHash<int, KindTotals> totals = TotalsByPerson(records);
    int rowNo = 0;
    int person = -1;
    for (const LeaveRecordRow& r : records) {
        // Only a person's first record makes a row, numbered from 1; persons without records in
        // the range do not appear.
        if (r.personId == person)
            continue;
        person = r.personId;
        const KindTotals t = totals.value(person);
        QVariantList row = {++rowNo, r.personId, r.firstName, r.lastName};
        for (int k = 0; k < 3; ++k)
            row << dayCount(t.days[k]) << HourMinuteText(t.minutes[k]);
        d.addRow(std::move(row));
    }
    return d;
}

Dataset complete(db::Database& db, const calc::WorkSelection& selection, int minutesPerDay)
{
    Dataset d("LeaveComplete",
        {"PERSONELSID", "PERSONELSCODE", "PERSONELSFIRSTNAME", "PERSONELSLASTNAMES", "KindName", "Days",
            "Hours", "Total"});
    // The day length affects only the Total column, where hourly minutes are folded into whole
    // days.
    for (const PersonKindUse& u : LoadCompleteLeave(db, selection.days))
        d.addRow({u.personId, u.personCode, u.firstName, u.lastName, u.kindName, dayCount(u.days),
            HourMinuteText(u.minutes), CombinedLeaveText(u.days, u.minutes, minutesPerDay)});
    return d;
}

Dataset monthly(db::Database& db, int year, int month)
{
    Dataset d("LeaveMonthly",
        {"PERSONELSID", "PERSONELSCODE", "PERSONELSFIRSTNAME", "PERSONELSLASTNAMES", "KindName", "UsedDays",
            "UsedHours", "MonthlyCeiling", "YearlyCeiling", "MonthDays", "MonthHours", "YearDays",
            "YearHours"});
    for (const MonthlyLeaveRow& r : LoadMonthlyLeave(db, year, month)) {
        // Remainders are shown as 480-minute days and an h:m clock, and turn negative when use
        // exceeds the allowance.
        const DaysAndClock m = SummaryDaysAndClock(r.monthRemainder());
        const DaysAndClock y = SummaryDaysAndClock(r.yearRemainder());
        d.addRow({r.personId, r.personCode, r.firstName, r.lastName, r.kind.name, dayCount(r.month.days),
            HourMinuteText(r.month.minutes), r.monthlyCeilingText(), r.yearlyCeilingText(), dayCount(m.days),
            m.clock, dayCount(y.days), y.clock});
    }
    return d;
}

// Three lines per person and kind: days, hours and what is left, by month.
Dataset yearly(db::Database& db, int year)
{
    QStringList columns = {"Block", "PERSONELSID", "PERSONELSCODE", "PERSONELSFIRSTNAME",
        "PERSONELSLASTNAMES", "KindName", "Measure"};
    for (int m = 1; m <= 12; ++m)
        columns << QString("M%1").arg(m);
    columns << "YearRemainder";
    Dataset d("LeaveYearly", columns);
    int block = 0;
    for (const YearlyLeaveRow& r : LoadYearlyLeave(db, year)) {
        // The three rows of one person and kind share a block number, which groups them.
        ++block;
        const QVariantList head = {block, r.personId, r.personCode, r.firstName, r.lastName, r.kind.name};
        QVariantList days = head + QVariantList{"روز"};
        QVariantList hours = head + QVariantList{"ساعت"};
        QVariantList left = head + QVariantList{"باقيمانده به دقيقه"};
        for (int m = 0; m < 12; ++m) {
            days << dayCount(r.months[m].days);
            hours << HourMinuteText(r.months[m].minutes);
            left << r.monthRemainderText(m);
        }
        // The year's remainder text ends each of the three rows.
        const QString rest = r.yearRemainderText();
        d.addRow(days << rest);
        d.addRow(hours << rest);
        d.addRow(left << rest);
    }
    return d;
}

Dataset balance(db::Database& db, const QString& yearMonth, int minutesPerDay)
{
    Dataset d("LeaveBalance",
        {"PERSONELSID", "PERSONELSCODE", "PERSONELSFIRSTNAME", "PERSONELSLASTNAMES", "Baghimandeh", "Days",
            "Hours", "PERSONELSTARIKHESTEKHDAM", "Status", "Owing"});
    for (const BalanceRow& r : LoadLeaveBalances(db, yearMonth)) {
        // The absolute value is split, so days and hours show no sign; Status and Owing (1 when
        // negative) carry it. Example: -1000 at 480 a day gives "2", "0:40" and Owing 1.
        const auto [days, hours] = splitText(std::llabs(r.remaining), minutesPerDay);
        d.addRow({r.personId, r.personCode, r.firstName, r.lastName, r.remaining, days, hours, r.hireDate,
            r.statusText(), r.remaining < 0 ? 1 : 0});
    }
    return d;
}

Dataset settlements(db::Database& db, int minutesPerDay)
{
    Dataset d("LeaveSettlement",
        {"PERSONELSID", "PERSONELSCODE", "PERSONELSFIRSTNAME", "PERSONELSLASTNAMES", "YearMonth", "Days",
            "Hours", "Datesave"});
    for (const SettlementRow& r : LoadSettlements(db)) {
        // Settlement minutes are split as stored, by the organisation's day length.
        const auto [days, hours] = splitText(r.minutes, minutesPerDay);
        d.addRow({r.personId, r.personCode, r.firstName, r.lastName, r.yearMonth, days, hours, r.savedOn});
    }
    return d;
}

} // namespace

void LoadLeaveReport(
    db::Database& db, LeaveReport report, const calc::WorkSelection& selection, ReportData& data)
{
    // The first day's text is read as YYYY/MM/DD: "1403/05/10" gives year 1403 and month 5, used
    // by the monthly and yearly reports.
    const QString from = selection.days.firstText();
    const int year = from.left(4).toInt();
    const int month = from.mid(5, 2).toInt();
    switch (report) {
    case LeaveReport::Detail:
        data.add(recordList(db, selection, true));
        break;
    case LeaveReport::MissionDetail:
        data.add(recordList(db, selection, false));
        break;
    case LeaveReport::Summary:
        data.add(summary(db, selection));
        break;
    case LeaveReport::Complete:
        // Only the Complete, Balance and Settlement reports read the day length from the
        // organisation settings.
        data.add(complete(db, selection, db::MinutesPerWorkingDay(db)));
        break;
    case LeaveReport::Monthly:
        data.texts.insert("memYear", "سال:" + from.left(4));
        data.texts.insert("memMonth", "ماه:" + monthName(month));
        data.add(monthly(db, year, month));
        break;
    case LeaveReport::Yearly:
        data.texts.insert("memYear", "سال:" + from.left(4));
        for (int m = 1; m <= 12; ++m)
            data.variables.insert(QString("MonthName%1").arg(m), monthName(m));
        data.add(yearly(db, year));
        break;
    case LeaveReport::Balance: {
        // The balance month is the first seven characters of the last day, such as "1403/05",
        // matched exactly against the stored YearMonth.
        const QString yearMonth = selection.days.lastText().left(7);
        data.texts.insert("memYearMonth", "تا تاريخ:" + yearMonth);
        data.add(balance(db, yearMonth, db::MinutesPerWorkingDay(db)));
        break;
    }
    case LeaveReport::Settlement:
        data.add(settlements(db, db::MinutesPerWorkingDay(db)));
        break;
    }
}

} // namespace qelvan::reports
