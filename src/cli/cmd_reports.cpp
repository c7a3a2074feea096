/*
 * Provides two commands over worked-time results. totals prints each person's sums for a period.
 * report writes a named report to a file. Both commands resolve the period, person and group
 * through SelectionFromArguments. report looks the name up in reports::ReportKinds and in the
 * local reportWriters table, and a catalogue kind wins when both match. A catalogue kind runs
 * through WriteTemplateReport's chain: load, fit, render, impose, export. A writer receives the
 * database, the selection and the output path directly.
 */
#include "cli/command.h"

#include "core/user_error.h"
#include "reports/attendance_sheet.h"
#include "reports/page_sheets.h"
#include "reports/print/report_painter.h"
#include "reports/report_catalogue.h"
#include "reports/report_data.h"
#include "reports/report_output.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <functional>

namespace qelvan::cli {

namespace {

// A person's totals by the column names reports bind to: stored values, and
// the same keys with the texts reports show.
std::pair<QJsonObject, QJsonObject> columnsOf(const reports::PersonTotals& t)
{
    // PersonID is a number in values and decimal text in texts; the card number and full name are
    // the same in both.
    QJsonObject values{{"PersonID", t.personId}, {"CardNo", t.cardNo}, {"FullName", t.fullName}};
    QJsonObject texts{
        {"PersonID", QString::number(t.personId)}, {"CardNo", t.cardNo}, {"FullName", t.fullName}};
    // For minute sums, values keep the raw count while texts hold the form reports::MinuteSumText
    // gives.
    const std::pair<const char*, long long> minutes[]
        = {{"SumOverTime", t.sumOverTime}, {"SumUnderTime", t.sumUnderTime}, {"SumMorakhasi", t.sumMorakhasi},
            {"SumMamoryat", t.sumMamoryat}, {"SumWorking", t.sumWorking},
            {"SumOverTimeFirst", t.sumOverTimeFirst}, {"SumOverTimeLast", t.sumOverTimeLast},
            {"SumOverTimeHoliday", t.sumOverTimeHoliday}, {"SumDelay", t.sumDelay}, {"SumHurry", t.sumHurry}};
    for (const auto& [name, value] : minutes) {
        values.insert(name, value);
        texts.insert(name, reports::MinuteSumText(value));
    }
    // Day counts appear as plain numbers in both objects.
    const std::pair<const char*, int> counts[]
        = {{"SumHozorDay", t.sumHozorDay}, {"SumGhayeb", t.sumGhayeb}, {"SumKarkard", t.sumKarkard}};
    for (const auto& [name, value] : counts) {
        values.insert(name, value);
        texts.insert(name, QString::number(value));
    }
    // AvgIn1 is optional: when absent it becomes JSON null and empty text. When present it is
    // divided by 1440.0, the minutes in a day, to get the day fraction TimeOfDayText takes, so 450
    // becomes 0.3125.
    values.insert("AvgIn1", t.avgIn1 ? QJsonValue(*t.avgIn1) : QJsonValue());
    texts.insert("AvgIn1", t.avgIn1 ? reports::TimeOfDayText(*t.avgIn1 / 1440.0) : QString());
    return {values, texts};
}

int runTotals(Context& ctx, const QStringList& rawArgs)
{
    // totals takes no flags and no positionals.
    const Arguments args(rawArgs, {}, {"--from", "--to", "--person", "--group"});
    if (!args.positional().isEmpty())
        throw UsageError{};
    db::Database database = openDatabase(ctx);
    const calc::WorkSelection selection = SelectionFromArguments(database, args);
    const QList<reports::PersonTotals> rows = reports::LoadPersonTotals(database, selection);
    QJsonArray all;
    // Sets the column order of the text output; each name is a key of columnsOf, and PersonID is
    // left out. The header is printed only for text output that is not quiet.
    const char* shown[] = {"CardNo", "FullName", "SumWorking", "SumOverTime", "SumUnderTime", "SumDelay",
        "SumHurry", "SumMorakhasi", "SumMamoryat", "SumOverTimeFirst", "SumOverTimeLast",
        "SumOverTimeHoliday", "SumHozorDay", "SumGhayeb", "SumKarkard", "AvgIn1"};
    if (!ctx.json && !ctx.quiet)
        ctx.out << QStringList(std::begin(shown), std::end(shown)).join('\t') << '\n';
    for (const reports::PersonTotals& t : rows) {
        auto [values, texts] = columnsOf(t);
        // A JSON row carries the raw values with the display texts nested under "text".
        if (ctx.json) {
            values.insert("text", texts);
            all.append(values);
            continue;
        }
        QStringList line;
        for (const char* name : shown)
            line << texts.value(name).toString();
        ctx.out << line.join('\t') << '\n';
    }
    if (ctx.json)
        ctx.out << QJsonDocument(all).toJson(QJsonDocument::Compact) << '\n';
    return kExitOk;
}

// A report produced by a function rather than a template. write receives the database, the
// selection and the output path.
struct ReportWriter {
    const char* name;
    const char* title;
    std::function<int(db::Database&, const calc::WorkSelection&, const QString&)> write;
};

const std::vector<ReportWriter>& reportWriters()
{
    // Built once on first call. It holds one entry.
    static const std::vector<ReportWriter> all = {
        {"attendance-tsv",
            "گزارش مشروح کارکرد پرسنل (خروجي اکسل: کاربرگ براي نام .xlsx، وگرنه جدا شده با TAB)",
            reports::WriteAttendanceSheet},
    };
    return all;
}

// The reports that write a file, by name.
int runReport(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(
        rawArgs, {"--page-per-person"}, {"--from", "--to", "--person", "--group", "--out", "--forms"});
    const QStringList& p = args.positional();
    // "list" prints the catalogue kinds first, adding the .fr3 file name for kinds that are not
    // built in, then the writers.
    if (p.size() == 1 && p[0] == "list") {
        for (const reports::ReportKind& k : reports::ReportKinds())
            ctx.out << k.name << '\t' << k.title << (k.builtIn ? QString() : QString("\t%1.fr3").arg(k.file))
                    << '\n';
        for (const ReportWriter& r : reportWriters())
            ctx.out << r.name << '\t' << r.title << '\n';
        return kExitOk;
    }
    if (p.size() != 1)
        throw UsageError{};
    const reports::ReportKind* kind = reports::FindReportKind(p[0]);
    // The name is searched in both tables. If it is in both, the catalogue kind is used below.
    const auto found = std::find_if(reportWriters().begin(), reportWriters().end(),
        [&](const ReportWriter& r) { return p[0] == r.name; });
    if (!kind && found == reportWriters().end())
        throw UsageError{"گزارش ناشناخته: " + p[0]};
    // --out is required on both paths and is checked before the database is opened.
    if (!args.hasValue("--out"))
        throw UsageError{"فايل خروجي را با --out بدهيد"};
    db::Database database = openDatabase(ctx);
    const calc::WorkSelection selection = SelectionFromArguments(database, args);
    if (kind) {
        WriteTemplateReport(ctx, database, *kind, selection, args.value("--forms"), args.value("--out"),
            {args.has("--page-per-person"), 1});
        return kExitOk;
    }
    found->write(database, selection, args.value("--out"));
    if (!ctx.quiet)
        ctx.out << reports::kSheetWrittenMessage << '\n';
    return kExitOk;
}

} // namespace

// A template or built-in report laid out and written in the format the
// file's extension names.
void WriteTemplateReport(Context& ctx, db::Database& database, const reports::ReportKind& kind,
    const calc::WorkSelection& selection, const QString& forms, const QString& out,
    const PrintChoices& choices)
{
    // The format comes from the lower-cased suffix, so "Out.PDF" gives "pdf". "htm" is accepted on
    // top of ExportExtensions.
    const QString ext = QFileInfo(out).suffix().toLower();
    if (!reports::ExportExtensions().contains(ext) && ext != "htm")
        throw UsageError{"پسوند فايل خروجي بايد pdf، png، xlsx، csv، html، rtf، xml يا txt باشد: " + out};
    // pdf and png need a QGuiApplication instance; under a plain QCoreApplication they are refused
    // before any template or data is loaded.
    if ((ext == "pdf" || ext == "png") && !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw UserError("خروجي pdf و png در اين اجرا ساخته نمي شود");
    // The template is loaded from the forms directory and fitted to choices.perSheet pieces per
    // sheet; runReport passes 1.
    const reports::ReportTemplate report
        = reports::FitToSheetPiece(reports::LoadReportTemplate(kind, forms), choices.perSheet);
    reports::ReportData data;
    reports::LoadReportData(database, kind, selection, data);
    reports::RenderOptions options;
    options.today = reports::TodayText();
    options.now = reports::NowText();
    options.pagePerGroup = choices.pagePerPerson;
    // The report is rendered first and its pages are then imposed on sheets, using the same
    // perSheet used to fit the template.
    reports::RenderedReport rendered
        = reports::ImposeOnSheets(reports::RenderReport(report, data, options), choices.perSheet);
    rendered.name = reports::ReportDocumentTitle(kind, selection);
    reports::ExportReport(rendered, out);
    // Under quiet, both the warnings sent to err and the page count are suppressed.
    if (!ctx.quiet) {
        for (const QString& warning : rendered.warnings)
            ctx.err << "هشدار: " << warning << '\n';
        ctx.out << QString("%1 صفحه نوشته شد: %2").arg(rendered.pages.size()).arg(out) << '\n';
    }
}

void addReportCommands(std::vector<Command>& commands)
{
    commands.push_back({"totals", "--from DATE --to DATE [--person ID | --group ID]",
        "جمع کارکرد هر نفر در دوره (ساعت ها به صورت HH:MM)", runTotals});
    commands.push_back({"report",
        "list | NAME --from DATE --to DATE [--person ID | --group ID] --out FILE [--forms DIR] "
        "[--page-per-person]",
        "نوشتن گزارش در فايل (پسوند فايل: pdf، png، xlsx، csv، html، rtf، xml، txt)", runReport});
}

} // namespace qelvan::cli
