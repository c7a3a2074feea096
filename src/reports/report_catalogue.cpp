/*
 * Builds the list of report kinds and fills each report's datasets from the database. Each
 * ReportKind ties a name and title to a template file, a built-in flag and a loader;
 * LoadReportData first adds the organisation header and the period texts, then runs the kind's
 * loader. Loaders read rows into Datasets whose column rules (TimeOfDay, MinuteSum, Clock,
 * Balance, Edited) tell the template how to show stored minutes and totals. The day-row reports
 * also get frxDBReportSum, a follower dataset that is reloaded whenever the master row moves to
 * another person. Templates come from the program's resources for built-in kinds, or from the
 * PrintForms folders otherwise.
 */
#include "reports/report_catalogue.h"

#include "calendar/jalali_day_number.h"
#include "core/file_names.h"
#include "core/program_folders.h"
#include "core/user_error.h"
#include "db/database.h"
#include "db/schema.h"
#include "reports/leave_reports.h"
#include "reports/report_data.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>

#include <cmath>
#include <memory>

namespace qelvan::reports {

namespace {

// The result rows of a period have MDate in [first, last + 1).
QVariantList dayBounds(db::Database& db, const calc::DayRange& days)
{
    // The upper bound is the midnight after the last day and is exclusive, so every time on the
    // last day is included: for a last day N, a row at N 23:59 passes and one at N+1 00:00 does
    // not.
    return {db.dateTimeParam(days.firstDate()), db.dateTimeParam(days.lastDate() + 1)};
}

// Values are bound by position, so their order must be the order of the `?` marks in the SQL: the
// two day bounds first, then whatever the persons condition added.
void run(QSqlQuery& q, const QVariantList& values)
{
    for (const QVariant& v : values)
        q.addBindValue(v);
    db::Database::run(q);
}

// A stored time of day or duration as minutes since midnight; null stays null.
QVariant minutesOf(db::Database& db, const QVariant& stored)
{
    // Times are stored as a day count with a fraction, and only the fraction is used. For example,
    // 0.75 gives 0.75 × 1440 = 1080, which is 18:00.
    if (stored.isNull())
        return {};
    const double days = db.dateTimeValue(stored);
    // Rounding a fraction just below 1 can give 1440; the modulo turns that into 0 so the result
    // stays within 0..1439.
    return static_cast<int>(std::llround((days - std::floor(days)) * 1440)) % 1440;
}

// The organisation's header. Its web password is no report's business.
void loadOrganisation(db::Database& db, ReportData& data)
{
    // The order of the columns matters: the SELECT is built from this list, and the logo is read
    // below by its position.
    Dataset d("frxDBSazman",
        {"MOSHAKHASATSAZMANID", "MOSHAKHASATSAZMANCODE", "MOSHAKHASATSAZMANNAME", "MOSHAKHASATSAZMANTEL",
            "MOSHAKHASATSAZMANADDRESS", "Logo", "TimeOfDay", "MinutOfDay"});
    QSqlQuery q = db.prepare(
        "SELECT " + d.columns().join(", ") + " FROM IOMOSHAKHASATSAZMAN ORDER BY MOSHAKHASATSAZMANID");
    run(q, {});
    // Only the first organisation by ID is used. With no row, the dataset is still added, empty,
    // and no Logo picture is stored.
    if (q.next()) {
        QVariantList row;
        for (int i = 0; i < d.columns().size(); ++i)
            row << q.value(i);
        d.addRow(row);
        // Index 5 is "Logo" in the column list above, so reordering that list breaks this line.
        data.pictures.insert("Logo", q.value(5).toByteArray());
    }
    data.add(std::move(d));
}

// The day rows of the selection, every column, times as minutes.
Dataset dailyRows(db::Database& db, const QString& name, const calc::WorkSelection& selection,
    const QString& condition = {}, bool withMandeh = false)
{
    // Every schema column of IOFILEREPORT is read. DateTime columns other than MDate are marked as
    // times of day, and MDate is converted separately into a Jalali date text.
    const db::TableDef& table = db::SchemaTable("IOFILEREPORT");
    QStringList columns;
    QList<bool> times;
    for (const db::ColumnDef& c : table.columns) {
        columns << c.name;
        times << (c.type == db::ColumnType::DateTime && c.name != "MDate");
    }
    // The published columns are the table's columns plus an optional trailing "mandeh". Each row
    // below must push its values in this same order, with mandeh last.
    QStringList published = columns;
    if (withMandeh)
        published << "mandeh";
    Dataset d(name, published);
    for (int i = 0; i < columns.size(); ++i)
        if (times[i])
            d.setRule(columns[i], TextRule::TimeOfDay);
    if (withMandeh)
        d.setRule("mandeh", TextRule::MinuteSum);
    // The persons condition receives this list so that its own bind values follow the two day
    // bounds, matching the order of the WHERE clause.
    QVariantList values = dayBounds(db, selection.days);
    QString where = "MDate >= ? AND MDate < ?";
    if (!condition.isEmpty())
        where += " AND " + condition;
    const QString persons = selection.persons.condition("PersonID", values);
    if (!persons.isEmpty())
        where += " AND " + persons;
    // Read before the rows: on PostgreSQL a forward-only query ends when
    // another one runs on its connection.
    const DayShiftNames shifts(db, selection.days);
    QSqlQuery q = db.prepare(
        "SELECT " + columns.join(", ") + " FROM IOFILEREPORT WHERE " + where + " ORDER BY CardNo, MDate");
    q.setForwardOnly(true);
    run(q, values);
    const int personColumn = static_cast<int>(columns.indexOf("PersonID"));
    const int leftColumn = static_cast<int>(columns.indexOf("MorakhasiLeft"));
    const int mdateColumn = static_cast<int>(columns.indexOf("MDate"));
    const int shiftColumn = static_cast<int>(columns.indexOf("ShiftName"));
    // Rows are filtered again by the selection, so a row the SQL condition let through is still
    // skipped unless the selection includes that person.
    while (q.next()) {
        if (!selection.persons.includes(q.value(personColumn).toInt()))
            continue;
        QVariantList row;
        row.reserve(published.size());
        for (int i = 0; i < columns.size(); ++i) {
            if (times[i])
                row << minutesOf(db, q.value(i));
            else if (i == mdateColumn)
                row << (q.value(i).isNull() ? QString()
                                            : QString::fromStdString(DayNumberToJalali(
                                                DateTimeToDayNumber(db.dateTimeValue(q.value(i))))));
            else if (i == shiftColumn && q.value(i).toString().trimmed().isEmpty()
                && !q.value(mdateColumn).isNull())
                row << shifts.of(q.value(personColumn).toInt(),
                    static_cast<int32_t>(
                        std::floor(DateTimeToDayNumber(db.dateTimeValue(q.value(mdateColumn))))));
            else
                row << q.value(i);
        }
        // mandeh is the remaining leave, stored in days, converted to minutes with no modulo: 1.5
        // days gives 2160. A null value gives 0.
        if (withMandeh)
            row << (q.value(leftColumn).isNull()
                    ? QVariant(0)
                    : QVariant(static_cast<int>(std::llround(db.dateTimeValue(q.value(leftColumn)) * 1440))));
        d.addRow(std::move(row));
    }
    return d;
}

// frxDBReportSum: the totals of the person of the current day row.
void addPersonSums(db::Database& db, ReportData& data, const QString& master, const calc::DayRange& days)
{
    // This order must match the values passed to addRow below, since columns are filled by
    // position.
    static const QStringList minuteColumns
        = {"SumOverTime", "SumUnderTime", "SumMorakhasi", "SumMorakhasiHour", "SumMorakhasiDay",
            "SumMamoryat", "SumMamoryatHour", "SumMamoryatDay", "SumWorking", "SumHozor", "SumOverTimeFirst",
            "SumOverTimeLast", "SumOverTimeHoliday", "SumDelay", "SumHurry"};
    Dataset sums("frxDBReportSum", minuteColumns + QStringList{"Tahator_Ezefekar", "Tahator_Kasr"});
    for (const QString& c : minuteColumns)
        sums.setRule(c, TextRule::MinuteSum);
    sums.setRule("Tahator_Ezefekar", TextRule::Balance);
    sums.setRule("Tahator_Kasr", TextRule::Balance);
    // The shared pointer lets every copy of the callback see the last person it loaded. It starts
    // at -1 so the first row always loads.
    auto shown = std::make_shared<int>(-1);
    // Only a raw pointer is kept, so the database must outlive any use of the follower by `data`.
    db::Database* database = &db;
    data.addFollower(
        std::move(sums), master, [database, days, shown](Dataset& self, const Dataset& m, int row) {
            const int person = m.value(row, m.column("PersonID")).toInt();
            // rowCount() == 1 checks that an earlier call really filled the dataset before a
            // reload is skipped.
            if (person == *shown && self.rowCount() == 1)
                return; // rows of one person follow each other
            *shown = person;
            const PersonSums s = LoadPersonSums(*database, person, days);
            self.clearRows();
            self.addRow({s.sumOverTime, s.sumUnderTime, s.sumMorakhasi, s.sumMorakhasiHour, s.sumMorakhasiDay,
                s.sumMamoryat, s.sumMamoryatHour, s.sumMamoryatDay, s.sumWorking, s.sumHozor,
                s.sumOverTimeFirst, s.sumOverTimeLast, s.sumOverTimeHoliday, s.sumDelay, s.sumHurry,
                s.tahatorEzefekar, s.tahatorKasr});
        });
}

// The day rows (every one, or those with leave or mission minutes in
// `minutesColumn`) as `dataset`, with frxDBReportSum following the person.
ReportLoader dayRows(const char* dataset, const char* minutesColumn = nullptr)
{
    return
        [dataset, minutesColumn](db::Database& db, const calc::WorkSelection& selection, ReportData& data) {
            // A given minutes column limits the rows to those where that column's minutes are
            // above zero, through the dialect's expression. The same choice also adds the mandeh
            // column.
            const bool some = minutesColumn != nullptr;
            data.add(dailyRows(db, dataset, selection,
                some ? db.dialect().minutesOf(minutesColumn) + " > 0" : QString(), some));
            addPersonSums(db, data, dataset, selection.days);
        };
}

// One row per person from LoadPersonTotals. The value order in addRow must follow the column list,
// and a missing average arrival time becomes null.
void personTotals(db::Database& db, const calc::WorkSelection& selection, ReportData& data)
{
    static const QStringList minuteColumns = {"SumOverTime", "SumUnderTime", "SumMorakhasi", "SumMamoryat",
        "SumWorking", "SumOverTimeFirst", "SumOverTimeLast", "SumOverTimeHoliday", "SumDelay", "SumHurry"};
    Dataset d("frxDBRepSUMKarkard",
        QStringList{"PersonID", "CardNo", "FullName"} + minuteColumns
            + QStringList{"SumHozorDay", "SumGhayeb", "AvgIn1", "SumKarkard"});
    for (const QString& c : minuteColumns)
        d.setRule(c, TextRule::MinuteSum);
    d.setRule("AvgIn1", TextRule::TimeOfDay);
    for (const PersonTotals& t : LoadPersonTotals(db, selection))
        d.addRow({t.personId, t.cardNo, t.fullName, t.sumOverTime, t.sumUnderTime, t.sumMorakhasi,
            t.sumMamoryat, t.sumWorking, t.sumOverTimeFirst, t.sumOverTimeLast, t.sumOverTimeHoliday,
            t.sumDelay, t.sumHurry, t.sumHozorDay, t.sumGhayeb, t.avgIn1 ? QVariant(*t.avgIn1) : QVariant(),
            t.sumKarkard});
    data.add(std::move(d));
}

Dataset dayListRows(db::Database& db, const calc::WorkSelection& selection, DayList list)
{
    // Every row carries the period's first day as MDate, because these lists cover that day only.
    Dataset d("RepHazrin", {"PersonID", "CardNo", "FullName", "MDate", "Date", "Day", "In1", "Flag"});
    d.setRule("In1", TextRule::TimeOfDay);
    const QString mdate = selection.days.firstText();
    for (const DayListRow& r : LoadDayList(db, selection, list)) {
        const double f = r.in1 - std::floor(r.in1);
        // A stored zero arrival stays 0. Otherwise the time's fraction becomes minutes, wrapped
        // into 0..1439 as in minutesOf.
        const QVariant in1
            = r.in1 == 0 ? QVariant(0) : QVariant(static_cast<int>(std::llround(f * 1440)) % 1440);
        d.addRow({r.personId, r.cardNo, r.fullName, mdate, r.date, r.day, in1, r.flag});
    }
    return d;
}

// Who was present, absent or late on the period's first day.
ReportLoader dayList(DayList list)
{
    return [list](db::Database& db, const calc::WorkSelection& selection, ReportData& data) {
        data.add(dayListRows(db, selection, list));
    };
}

// Clock records are joined to people through their card number. The two name parts are published
// as one FullName separated by a space, and IOUPDATET is read as an integer for the Edited rule.
void traffic(db::Database& db, const calc::WorkSelection& selection, ReportData& data)
{
    Dataset d("frxDBRepReportTraffic",
        {"PERSONELSID", "PERSONELSCODE", "IOMDATE", "IOSDATE", "IOTIME", "IOUPDATET", "FullName"});
    d.setRule("IOUPDATET", TextRule::Edited);
    QVariantList values = dayBounds(db, selection.days);
    QString where = "IO.IOMDATE >= ? AND IO.IOMDATE < ?";
    const QString persons = selection.persons.condition("P.PERSONELSID", values);
    if (!persons.isEmpty())
        where += " AND " + persons;
    QSqlQuery q = db.prepare(
        "SELECT P.PERSONELSID, P.PERSONELSCODE, IO.IOMDATE, IO.IOSDATE, IO.IOTIME, IO.IOUPDATET, "
        "P.PERSONELSFIRSTNAME, P.PERSONELSLASTNAMES FROM IOFILERECORD IO INNER JOIN IOPERSONELS P ON "
        "IO.CARDNO = P.PERSONELSCODE WHERE "
        + where + " ORDER BY P.PERSONELSID, IO.IOMDATE, IO.IOTIME");
    q.setForwardOnly(true);
    run(q, values);
    while (q.next()) {
        if (!selection.persons.includes(q.value(0).toInt()))
            continue;
        const QString date = q.value(2).isNull()
            ? QString()
            : QString::fromStdString(DayNumberToJalali(DateTimeToDayNumber(db.dateTimeValue(q.value(2)))));
        d.addRow({q.value(0), q.value(1), date, q.value(3), q.value(4), q.value(5).toInt(),
            q.value(6).toString() + " " + q.value(7).toString()});
    }
    data.add(std::move(d));
}

void hourlyTotal(db::Database& db, const calc::WorkSelection& selection, ReportData& data)
{
    Dataset d("HourlyTotal", {"cardno", "sumtime", "PERSONELSFIRSTNAME", "PERSONELSLASTNAMES"});
    d.setRule("sumtime", TextRule::Clock);
    // Unlike the day-row reports, this compares Datein with the period's date texts, and BETWEEN
    // includes both ends.
    QVariantList values{selection.days.firstText(), selection.days.lastText()};
    QString where = "T.Datein BETWEEN ? AND ?";
    const QString persons = selection.persons.condition("P.PERSONELSID", values);
    if (!persons.isEmpty())
        where += " AND " + persons;
    // MIN(PERSONELSID) gives each card-and-name group one ID, which the selection check below uses
    // because that ID is not grouped.
    QSqlQuery q = db.prepare("SELECT T.cardno, SUM(T.SumTime), P.PERSONELSFIRSTNAME, P.PERSONELSLASTNAMES, "
                             "MIN(P.PERSONELSID) FROM Temp_Calctime T INNER JOIN IOPERSONELS P ON T.cardno = "
                             "P.PERSONELSCODE WHERE "
        + where + " GROUP BY T.cardno, P.PERSONELSFIRSTNAME, P.PERSONELSLASTNAMES ORDER BY T.cardno");
    run(q, values);
    while (q.next())
        if (selection.persons.includes(q.value(4).toInt()))
            d.addRow({q.value(0), q.value(1).toLongLong(), q.value(2), q.value(3)});
    data.add(std::move(d));
}

// The spans of the last hourly calculation within the period, whoever they
// belong to.
Dataset hourlyDetailRows(db::Database& db, const calc::WorkSelection& selection, bool limited)
{
    Dataset d("HourlyDetail",
        {"cardno", "Datein", "InTime", "dateout", "OutTime", "SumTime", "DayIn", "DayOut",
            "PERSONELSFIRSTNAME", "PERSONELSLASTNAMES", "OverTime", "UnderTime"});
    for (const char* c : {"InTime", "OutTime", "SumTime"})
        d.setRule(c, TextRule::Clock);
    if (limited) {
        d.setRule("OverTime", TextRule::Clock);
        d.setRule("UnderTime", TextRule::Clock);
    }
    // There is no persons condition here: only the date texts, inclusive at both ends, limit the
    // rows.
    QSqlQuery q = db.prepare(
        "SELECT T.cardno, T.Datein, T.InTime, T.dateout, T.OutTime, T.SumTime, P.PERSONELSFIRSTNAME, "
        "P.PERSONELSLASTNAMES, T.MinutOfDay FROM Temp_Calctime T INNER JOIN IOPERSONELS P ON T.cardno = "
        "P.PERSONELSCODE WHERE T.Datein >= ? AND T.Datein <= ? ORDER BY T.cardno, T.Datein, T.InTime");
    run(q, {selection.days.firstText(), selection.days.lastText()});
    while (q.next()) {
        const long long sum = q.value(5).toLongLong();
        // MinutOfDay is the day's limit. OverTime is the part of SumTime above it and UnderTime
        // the part below: a sum of 500 with a limit of 480 gives 20 and 0.
        const long long limit = q.value(8).toLongLong();
        d.addRow({q.value(0), q.value(1), q.value(2).toLongLong(), q.value(3), q.value(4).toLongLong(), sum,
            HourlyWeekdayName(q.value(1).toString()), HourlyWeekdayName(q.value(3).toString()), q.value(6),
            q.value(7), std::max(0LL, sum - limit), std::max(0LL, limit - sum)});
    }
    return d;
}

// The limited list shows the time over and under each day's limit.
ReportLoader hourlyDetail(bool limited)
{
    return [limited](db::Database& db, const calc::WorkSelection& selection, ReportData& data) {
        data.add(hourlyDetailRows(db, selection, limited));
    };
}

void presenceStatus(db::Database& db, const calc::WorkSelection& selection, ReportData& data)
{
    Dataset d("PresenceStatus",
        {"PersonID", "PERSONELSTEL", "PERSONELSCODEMELLI", "PERSONELSCODE", "Name", "Date", "Day", "In1",
            "Out1", "In2", "Out2", "Morakhasi", "Status", "Working"});
    for (const char* c : {"In1", "Out1", "In2", "Out2", "Morakhasi", "Working"})
        d.setRule(c, TextRule::TimeOfDay);
    // A stored zero stays 0, so an empty time is not shown as midnight. Other values become
    // minutes of the day in 0..1439.
    auto minutes = [](double stored) {
        return stored == 0 ? 0 : static_cast<int>(std::llround((stored - std::floor(stored)) * 1440)) % 1440;
    };
    for (const PresenceRow& r : LoadPresenceStatus(db, selection))
        d.addRow({r.personId, r.branchCode, r.nationalCode, r.cardNo, r.name, r.date, r.day, minutes(r.in1),
            minutes(r.out1), minutes(r.in2), minutes(r.out2), minutes(r.morakhasi), r.status,
            minutes(r.working)});
    data.add(std::move(d));
}

ReportLoader leaveReport(LeaveReport report)
{
    return [report](db::Database& db, const calc::WorkSelection& selection, ReportData& data) {
        LoadLeaveReport(db, report, selection, data);
    };
}

// Builds a UserError from Qt strings for the template loading below.
UserError fail(const QString& message, const QString& detail = {})
{
    return UserError(message.toStdString(), detail.toStdString());
}

} // namespace

// Built once and kept for the program's lifetime, so the pointers FindReportKind returns stay
// valid. The three IOHazerin kinds share one template and differ only in their list, caption and
// name.
const QList<ReportKind>& ReportKinds()
{
    static const QList<ReportKind> all = {
        {"IOPersonKarkard", "گزارش مشروح کارکرد پرسنل", "IOPersonKarkard", false,
            dayRows("frxDBRepIOFileReport")},
        {"IOPersonKarkardTaf", "گزارش مشروح به تفکيک", "IOPersonKarkardTaf", false,
            dayRows("frxDBRepIOFileReport")},
        {"IOSUMPersonKarkard", "گزارش مجموع کارکرد پرسنل", "IOSUMPersonKarkard", false, personTotals},
        {"IOHazerin", "حاضرين", "IOHazerin", false, dayList(DayList::Present), "گزارش حاضرين", true},
        {"IOHazerin-absent", "غايبين", "IOHazerin", false, dayList(DayList::Absent), "گزارش غائبين", true},
        {"IOHazerin-late", "تاخيرها", "IOHazerin", false, dayList(DayList::Late), "گزارش تاخيرها", true},
        {"IODailyKarkard", "گزارش روزانه", "IODailyKarkard", false, dayRows("frxDBRepIOFileReport")},
        {"IODailyKarkard2", "گزارش روزانه (مدرسه)", "IODailyKarkard2", false,
            dayRows("frxDBRepIOFileReport")},
        {"IOPersonTraffic", "گزارش تردد به تفکيک پرسنل", "IOPersonTraffic", false, traffic},
        {"IOPersonMorkhasi", "گزارش مرخصي", "IOPersonMorkhasi", false, dayRows("frxDBMorkhasi", "Morakhasi")},
        {"IOPersonMamoriat", "گزارش ماموريت", "IOPersonMamoriat", false,
            dayRows("frxDBMamoriat", "Mamoryat")},
        {"hourly-total", "گزارش ليست کلي ساعتي", "hourly-total", true, hourlyTotal},
        {"hourly-detail", "گزارش ليست جزئي ساعتي", "hourly-detail", true, hourlyDetail(false)},
        {"hourly-consecutive", "گزارش ليست جزئي ساعتي متوالي", "hourly-consecutive", true,
            hourlyDetail(false)},
        {"hourly-limited", "گزارش ليست جزئي ساعتي محدود", "hourly-limited", true, hourlyDetail(true)},
        {"presence-status", "گزارش وضعيت حضور", "presence-status", true, presenceStatus},
        {"leave-detail", "ليست ريز مرخصي ها", "leave-detail", true, leaveReport(LeaveReport::Detail)},
        {"leave-summary", "خلاصه ليست مرخصي ها", "leave-summary", true, leaveReport(LeaveReport::Summary)},
        {"leave-complete", "گزارش کامل مرخصي ها", "leave-complete", true, leaveReport(LeaveReport::Complete)},
        {"leave-monthly", "خلاصه ليست ماهانه مرخصي ها", "leave-monthly", true,
            leaveReport(LeaveReport::Monthly)},
        {"leave-yearly", "خلاصه ليست سالانه مرخصي ها", "leave-yearly", true,
            leaveReport(LeaveReport::Yearly)},
        {"leave-balance", "وضعيت کلي باقيمانده مرخصي ", "leave-balance", true,
            leaveReport(LeaveReport::Balance)},
        {"leave-settlement", "گزارش تسويه مرخصي", "leave-settlement", true,
            leaveReport(LeaveReport::Settlement)},
        {"mission-detail", "ليست ريز ماموريت", "mission-detail", true,
            leaveReport(LeaveReport::MissionDetail)},
    };
    return all;
}

// For kinds marked firstDayOnly an empty end date is passed, so the title names the first day
// alone.
QString ReportDocumentTitle(const ReportKind& kind, const calc::WorkSelection& selection)
{
    // A report about the first day names that day alone.
    return SuggestedFileName(
        kind.title, selection.days.firstText(), kind.firstDayOnly ? QString() : selection.days.lastText());
}

// A linear search by name. It returns nullptr when no kind has that name.
const ReportKind* FindReportKind(const QString& name)
{
    for (const ReportKind& k : ReportKinds())
        if (name == QLatin1String(k.name))
            return &k;
    return nullptr;
}

QStringList TemplateFolders()
{
    return ProgramDataFolders("PrintForms").searchOrder();
}

QString TemplateFolder()
{
    return ProgramDataFolders("PrintForms").saveFolder();
}

QString FindTemplateFile(const QString& fileName)
{
    return ProgramDataFolders("PrintForms").find(fileName);
}

QString TemplateSavePath(const QString& path)
{
    return ProgramDataFolders("PrintForms").savePath(path);
}

ReportTemplate LoadReportTemplate(const ReportKind& kind, const QString& folder)
{
    // Built-in forms are read from the program's resources by file name; a missing resource is
    // reported with the kind's name.
    if (kind.builtIn) {
        QFile file(QString(":/reports/builtin/%1.fr3").arg(kind.file));
        if (!file.open(QIODevice::ReadOnly))
            throw fail("فرم داخلي گزارش پيدا نشد: " + QString(kind.name));
        return ReadTemplate(file.readAll(), kind.name);
    }
    const QString name = QString(kind.file) + ".fr3";
    // With no folder given, the search order is tried first. If nothing is found, the path in the
    // save folder is used.
    if (folder.isEmpty()) {
        const QString found = FindTemplateFile(name);
        return LoadTemplateFile(found.isEmpty() ? QDir(TemplateFolder()).filePath(name) : found);
    }
    return LoadTemplateFile(QDir(folder).filePath(name));
}

void LoadReportData(
    db::Database& db, const ReportKind& kind, const calc::WorkSelection& selection, ReportData& data)
{
    // The organisation header and the texts are added before the kind's own loader runs. memTD is
    // left out for first-day reports, and memRepCaption only exists when the kind has a caption.
    loadOrganisation(db, data);
    data.texts.insert("memFD", selection.days.firstText());
    if (!kind.firstDayOnly)
        data.texts.insert("memTD", selection.days.lastText());
    data.texts.insert("memRepD", TodayText() + " " + NowText());
    if (kind.caption[0] != '\0')
        data.texts.insert("memRepCaption", kind.caption);
    kind.load(db, selection, data);
}

QString TodayText()
{
    // The fraction of today's day number is dropped so the whole day is converted.
    return QString::fromStdString(DayNumberToJalali(std::floor(TodayDayNumber())));
}

QString NowText()
{
    return QTime::currentTime().toString("HH:mm");
}

QString HourlyWeekdayName(const QString& jalaliDate)
{
    // Indexed by weekday − 1 for JalaliWeekday values 1 to 7. The padding in the names is part of
    // the returned text.
    static const char* names[]
        = {" يكشنبه ", " دوشنبه ", "سه شنبه ", "چهارشنبه", "پنج شنبه", "  جمعه  ", "  شنبه  "};
    const std::optional<int32_t> day = TryJalaliToDayNumber(jalaliDate.toStdString());
    // An empty or unparsable date gives an empty name, and so does a weekday outside 1..7.
    if (jalaliDate.trimmed().isEmpty() || !day)
        return {};
    const int weekday = JalaliWeekday(*day);
    return weekday >= 1 && weekday <= 7 ? QString(names[weekday - 1]) : QString();
}

} // namespace qelvan::reports
