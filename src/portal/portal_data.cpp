/*
 * Reads from the database everything the portal's pages show, and converts stored values into
 * display text on the way. Months are Jalali and are kept as ranges of day numbers. MonthOf
 * derives a month's bounds, and ParseMonth, previous and next all go through it. LoadOwnMonth
 * gathers one employee's result rows, raw punches, leave and mission records and stored leave
 * balance for a month. SlipPdf renders the payroll slip report to a temporary PDF and returns its
 * bytes. The dashboard, device, group, selection and dataset loaders feed the admin pages and
 * report forms. ReadSelection turns typed form fields into a calc::WorkSelection.
 */
#include "portal/portal_data.h"

#include "calendar/jalali_day_number.h"
#include "calendar/persian_names.h"
#include "core/persian_digits.h"
#include "core/user_error.h"
#include "db/database.h"
#include "db/organisation.h"
#include "payroll/payroll_report.h"
#include "reports/print/report_painter.h"
#include "reports/report_catalogue.h"
#include "reports/report_engine.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cmath>

namespace qelvan::portal {

namespace {

QString jalali(int32_t day)
{
    // Converts a day number to its Jalali date text through the calendar library's std::string
    // form.
    return QString::fromStdString(DayNumberToJalali(day));
}

// A stored duration (a date-time value counted from day 0) as minutes.
long long minutesOf(db::Database& db, const QVariant& v)
{
    // A null column counts as zero minutes, so a missing duration adds nothing.
    if (v.isNull())
        return 0;
    // The stored value counts days, so multiplying by 1440 minutes per day and rounding gives
    // whole minutes. For example, 0.3125 becomes 450.
    return std::llround(db.dateTimeValue(v) * 1440);
}

QString timeOfDay(db::Database& db, const QVariant& v)
{
    // A null punch becomes an empty string rather than a time, which leaves the cell blank.
    return v.isNull() ? QString() : reports::TimeOfDayText(db.dateTimeValue(v));
}

QString duration(long long minutes)
{
    // Trimmed because the page shows the value inside a stat box or a table cell.
    return reports::MinuteSumText(minutes).trimmed();
}

} // namespace

QString Month::text() const
{
    // The month is zero-padded to two digits, so year 1403 with month 7 gives 1403/07.
    // LoadOwnMonth depends on this fixed width when it compares balances by text.
    return QString("%1/%2").arg(year).arg(month, 2, 10, QChar('0'));
}

QString Month::title() const
{
    // JalaliMonthName returns a UTF-8 view, which is converted using its explicit length.
    return QString::fromUtf8(JalaliMonthName(month).data(), int(JalaliMonthName(month).size())) + " "
        + QString::number(year);
}

Month Month::previous() const
{
    // The day before this month's first day always lies in the month before. MonthOf then
    // recomputes full bounds, so the step also crosses from a year's first month to the previous
    // year's last month.
    return MonthOf(days.first - 1);
}

Month Month::next() const
{
    // Symmetric with previous: the day after the last day falls in the following month.
    return MonthOf(days.last + 1);
}

Month MonthOf(int32_t dayNumber)
{
    const JalaliDate d = DecodeJalaliDay(dayNumber);
    Month m;
    m.year = d.year;
    m.month = d.month;
    // The month's length comes from the calendar, so the last day is correct for short months and
    // leap years.
    m.days.first = *EncodeJalaliDay(d.year, d.month, 1);
    m.days.last = *EncodeJalaliDay(d.year, d.month, JalaliMonthLength(d.year, d.month));
    return m;
}

Month ParseMonth(const QString& text)
{
    // Persian digits become ASCII before matching, so both digit forms are accepted.
    const QString t = AsciiDigits(text).trimmed();
    if (t.isEmpty())
        return MonthOf(static_cast<int32_t>(std::floor(TodayDayNumber())));
    // The pattern needs exactly four year digits and one or two month digits, so both 1403/7 and
    // 1403/07 match.
    static const QRegularExpression form("^(\\d{4})/(\\d{1,2})$");
    const QRegularExpressionMatch m = form.match(t);
    if (!m.hasMatch())
        throw UserError(kWrongMonthMessage);
    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    // The range check comes before EncodeJalaliDay, whose result is dereferenced without a test.
    if (year < calc::kFirstJalaliYear || year > calc::kLastJalaliYear || month < 1 || month > 12)
        throw UserError(kWrongMonthMessage);
    return MonthOf(*EncodeJalaliDay(year, month, 1));
}

OwnMonth LoadOwnMonth(db::Database& db, int personId, const Month& month)
{
    OwnMonth own;
    own.month = month;
    own.minutesPerDay = db::MinutesPerWorkingDay(db);
    // The end bound is the day after the month's last day with a strict less-than. This keeps rows
    // on the last day whatever time of day MDate holds.
    QSqlQuery q = db.prepare("SELECT Date, Day, In1, Out1, In2, Out2, In3, Out3, ShiftName, Working, "
                             "OverTimeAll, Delay, Hurry, UnderTimeAll, Morakhasi, Mamoryat, MorkhasiName, "
                             "MamoriatName, IsGhayeb, DayType FROM IOFILEREPORT WHERE PersonID = ? AND MDate "
                             ">= ? AND MDate < ? ORDER BY MDate");
    q.setForwardOnly(true);
    q.addBindValue(personId);
    q.addBindValue(db.dateTimeParam(month.days.firstDate()));
    q.addBindValue(db.dateTimeParam(month.days.lastDate() + 1));
    db::Database::run(q);
    while (q.next()) {
        DayLine d;
        d.date = q.value(0).toString().trimmed();
        d.weekday = q.value(1).toString().trimmed();
        // Columns 2 to 7 are the three in/out pairs, in the order DayLine::punches documents.
        for (int i = 0; i < 6; ++i)
            d.punches[i] = timeOfDay(db, q.value(2 + i));
        d.shift = q.value(8).toString().trimmed();
        d.working = duration(minutesOf(db, q.value(9)));
        d.overtime = duration(minutesOf(db, q.value(10)));
        d.delay = duration(minutesOf(db, q.value(11)));
        d.hurry = duration(minutesOf(db, q.value(12)));
        d.undertime = duration(minutesOf(db, q.value(13)));
        const long long leave = minutesOf(db, q.value(14));
        const long long mission = minutesOf(db, q.value(15));
        // The kind name and the duration are joined and then trimmed, so a day with only one of
        // them gets no stray space, and a day with neither stays empty.
        d.leave = (q.value(16).toString().trimmed() + " " + duration(leave)).trimmed();
        d.mission = (q.value(17).toString().trimmed() + " " + duration(mission)).trimmed();
        d.absent = q.value(18).toInt() != 0;
        d.holiday = q.value(19).toInt() != 0;
        own.absentDays += d.absent ? 1 : 0;
        own.days.append(d);
    }
    // The month totals are read separately from the day rows rather than added up from them.
    own.sums = reports::LoadPersonSums(db, personId, month.days);

    // Raw punches are keyed by card number, and here the employee's personnel code serves as that
    // card number. If the employee row is missing, the punch list stays empty.
    QSqlQuery code = db.prepare("SELECT PERSONELSCODE FROM IOPERSONELS WHERE PERSONELSID = ?");
    code.addBindValue(personId);
    db::Database::run(code);
    if (code.next()) {
        // IOSDATE is compared as text against the month's first and last day texts, both bounds
        // inclusive. Ordering by date and then time keeps each day's punches together for the
        // page.
        QSqlQuery p = db.prepare("SELECT IOSDATE, IOTIME, IOUPDATET FROM IOFILERECORD WHERE CARDNO = ? AND "
                                 "IOSDATE >= ? AND IOSDATE <= ? ORDER BY IOSDATE, IOTIME");
        p.setForwardOnly(true);
        p.addBindValue(code.value(0).toString());
        p.addBindValue(month.days.firstText());
        p.addBindValue(month.days.lastText());
        db::Database::run(p);
        while (p.next())
            own.punches.append({p.value(0).toString().trimmed(), p.value(1).toString().trimmed(),
                !p.value(2).isNull() && p.value(2).toInt() != 0});
    }

    const calc::PersonScope self = calc::PersonScope::person(personId);
    own.leaves = reports::LoadRecords(
        db, reports::RecordTable::Leave, month.days, self, reports::RecordOrder::ByCode);
    own.missions = reports::LoadRecords(
        db, reports::RecordTable::Mission, month.days, self, reports::RecordOrder::ByCode);

    // YearMonth is compared as text. This orders correctly only because both sides use the
    // zero-padded YYYY/MM form, so 1403/06 sorts before 1403/07. The newest row at or before the
    // month is taken, and leaveBalance stays empty when there is none.
    QSqlQuery b = db.prepare("SELECT YearMonth, Baghimandeh FROM Tbl_BaghiMorkhasi WHERE PERSONELSID = ? AND "
                             "YearMonth <= ? ORDER BY YearMonth DESC LIMIT 1");
    b.addBindValue(personId);
    b.addBindValue(month.text());
    db::Database::run(b);
    if (b.next()) {
        own.balanceMonth = b.value(0).toString();
        own.leaveBalance = b.value(1).toLongLong();
    }
    return own;
}

QByteArray SlipPdf(db::Database& db, int personId, const Month& month)
{
    // The selection is limited to this one person and month, so the slip report's data covers only
    // that employee.
    const calc::WorkSelection selection
        = calc::ResolveSelection(db, month.days, calc::PersonScope::person(personId));
    const reports::ReportKind& kind = payroll::SlipReportKind();
    const reports::ReportTemplate report = reports::LoadReportTemplate(kind);
    reports::ReportData data;
    reports::LoadReportData(db, kind, selection, data);
    reports::RenderOptions options;
    options.today = reports::TodayText();
    options.now = reports::NowText();
    const reports::RenderedReport rendered = reports::RenderReport(report, data, options);
    // The PDF is written to a file inside a temporary directory and then read back. The directory
    // is removed when dir goes out of scope. readAll runs before that, because the return value is
    // built before the locals are destroyed.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw UserError("فايل موقت ساخته نشد", dir.errorString().toStdString());
    const QString path = dir.filePath("slip.pdf");
    reports::WriteReportPdf(rendered, path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UserError("فيش حقوقي ساخته نشد", file.errorString().toStdString());
    return file.readAll();
}

QList<Device> LoadDevices(db::Database& db, int32_t day)
{
    // The left join keeps devices that have no last-punch row. For those, lastPunch stays empty
    // and activeOnDay stays false.
    QSqlQuery q = db.prepare("SELECT D.DEVICEID, D.DEVICENAME, D.DEVICETYPE, D.DEVICENMBER, D.IPADDRESS, "
                             "L.LastPunch FROM iodevice D LEFT JOIN Tbl_DeviceLastPunch L ON L.DEVICEID = "
                             "D.DEVICEID ORDER BY D.DEVICEID");
    db::Database::run(q);
    QList<Device> devices;
    while (q.next()) {
        Device d;
        d.id = q.value(0).toInt();
        d.name = q.value(1).toString().trimmed();
        d.model = q.value(2).toString().trimmed();
        d.number = q.value(3).toInt();
        d.address = q.value(4).toString().trimmed();
        // The marker is Gregorian, "yyyy-MM-dd HH:mm:ss".
        const QString last = q.value(5).toString().trimmed();
        // The first 10 characters are the Gregorian date. The day count from 1899-12-30 is
        // converted to the program's day number. mid(11, 5) takes HH:mm from the time, so seconds
        // are dropped.
        const QDate date = QDate::fromString(last.left(10), "yyyy-MM-dd");
        if (date.isValid()) {
            const auto number = static_cast<int32_t>(DateTimeToDayNumber(QDate(1899, 12, 30).daysTo(date)));
            d.lastPunch = jalali(number) + " " + last.mid(11, 5);
            // A device counts as active only if its latest downloaded punch fell exactly on the
            // asked day.
            d.activeOnDay = number == day;
        }
        devices.append(d);
    }
    return devices;
}

Dashboard LoadDashboard(db::Database& db, int32_t day)
{
    Dashboard d;
    d.date = jalali(day);
    // A one-day range over everyone supplies the present, absent and late lists for that day.
    const calc::WorkSelection all = calc::ResolveSelection(db, {day, day}, calc::PersonScope::everyone());
    d.present = reports::LoadDayList(db, all, reports::DayList::Present);
    d.absent = reports::LoadDayList(db, all, reports::DayList::Absent);
    d.late = reports::LoadDayList(db, all, reports::DayList::Late);
    d.devices = LoadDevices(db, day);
    for (const Device& device : d.devices)
        d.activeDevices += device.activeOnDay ? 1 : 0;
    return d;
}

calc::WorkSelection ReadSelection(db::Database& db, const QString& from, const QString& to,
    const QString& groupId, const QString& personnelCode)
{
    // The period is parsed first, so bad dates throw before any lookup by code.
    const calc::DayRange days = calc::ParsePeriod(from, to);
    const QString code = AsciiDigits(personnelCode).trimmed();
    // A personnel code, when given, takes priority over any group chosen.
    if (!code.isEmpty()) {
        QSqlQuery q = db.prepare("SELECT PERSONELSID FROM IOPERSONELS WHERE PERSONELSCODE = ?");
        // Codes are stored as eight characters, so the typed code is left-padded with zeros: 123
        // becomes 00000123. right(8) keeps the last eight characters, which turns 123456789 into
        // 23456789.
        q.addBindValue(QString("00000000" + code).right(8));
        db::Database::run(q);
        if (!q.next())
            throw UserError("کارمندي با اين کد پرسنلي وجود ندارد");
        return calc::ResolveSelection(db, days, calc::PersonScope::person(q.value(0).toInt()));
    }
    bool ok = false;
    const int group = groupId.toInt(&ok);
    // A non-numeric, zero or negative group id, including the form's empty "all" option, falls
    // through to everyone.
    if (ok && group > 0)
        return calc::ResolveSelection(db, days, calc::PersonScope::group(group));
    return calc::ResolveSelection(db, days, calc::PersonScope::everyone());
}

QList<Group> LoadGroups(db::Database& db)
{
    // Groups are sorted by name, with the id breaking ties, so the dropdown order is stable.
    QSqlQuery q = db.prepare("SELECT GROUPSID, GROUPSNAME FROM IOGROUPS ORDER BY GROUPSNAME, GROUPSID");
    db::Database::run(q);
    QList<Group> groups;
    while (q.next())
        groups.append({q.value(0).toInt(), q.value(1).toString().trimmed()});
    return groups;
}

reports::Dataset LoadReportDataset(
    db::Database& db, const char* report, const char* dataset, const calc::WorkSelection& selection)
{
    // The report's datasets are all loaded and one is picked by name. A name that is not in the
    // data gives an empty Dataset.
    const reports::ReportKind* kind = reports::FindReportKind(report);
    reports::ReportData data;
    reports::LoadReportData(db, *kind, selection, data);
    const reports::Dataset* found = data.find(dataset);
    return found ? *found : reports::Dataset();
}

QString OrganisationName(db::Database& db)
{
    // Only the row with the lowest id is read. An empty string is returned when there is none,
    // which Page replaces with its default title.
    QSqlQuery q = db.prepare("SELECT MOSHAKHASATSAZMANNAME FROM IOMOSHAKHASATSAZMAN ORDER BY "
                             "MOSHAKHASATSAZMANID LIMIT 1");
    db::Database::run(q);
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

} // namespace qelvan::portal
