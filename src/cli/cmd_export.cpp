/*
 * Implements "export" and "export-format". export checks the output kind and --out, resolves the
 * selection the same way calc does, and then writes one of five outputs: two text summaries built
 * from reports::LoadPersonTotals, stored punches as text, a dBASE file with progress, or a
 * workbook. export-format lists, adds and deletes the column layouts that the summary and punch
 * text files use. It goes through a TableService picked by the first word, and on add it turns the
 * command options into stored column values.
 */
#include "cli/command.h"

#include "cli/progress.h"
#include "core/user_error.h"
#include "exports/export_layouts.h"
#include "exports/text_export.h"
#include "exports/tnc_dbf.h"
#include "exports/workbook_export.h"
#include "reports/report_data.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qelvan::cli {

namespace {

// Prints a message only when not in quiet mode.
void said(Context& ctx, const QString& message)
{
    if (!ctx.quiet)
        ctx.out << message << '\n';
}

int runExport(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(rawArgs, {}, {"--from", "--to", "--person", "--group", "--out"});
    const QStringList& p = args.positional();
    if (p.size() != 1)
        throw UsageError{};
    const QString what = p[0];
    // The kind is checked before --out and before the database is opened.
    if (!QStringList{"summary", "summary-report", "punches", "dbf", "xlsx"}.contains(what))
        throw UsageError{"خروجي ناشناخته: " + what};
    if (!args.hasValue("--out"))
        throw UsageError{"فايل خروجي را با --out بدهيد"};
    const QString out = args.value("--out");
    db::Database database = openDatabase(ctx);
    const calc::WorkSelection selection = SelectionFromArguments(database, args);
    if (what == "summary" || what == "summary-report") {
        const QList<reports::PersonTotals> totals = reports::LoadPersonTotals(database, selection);
        const exports::SummaryData data
            = what == "summary" ? exports::SummaryCommandData(totals) : exports::SummaryReportData(totals);
        exports::WriteSummaryTextFile(database, out, data, selection.days);
        said(ctx, exports::kSummaryDoneMessage);
    } else if (what == "punches") {
        const QList<exports::PunchItem> punches = exports::LoadStoredPunches(database, selection);
        // The punch count and the output path are checked before anything is written.
        exports::CheckPunchExport(database, static_cast<int>(punches.size()), out);
        exports::WritePunchTextFile(database, out, punches);
        said(ctx, exports::kPunchesDoneMessage);
    } else if (what == "dbf") {
        TerminalProgress bar(ctx);
        exports::ExportTnc(database, selection, out,
            [&](int done, int total) { bar.update(total == 0 ? 100 : done * 100 / total); });
        bar.finish();
        said(ctx, exports::kTncDoneMessage);
    } else {
        // A false result means the layout has no columns, and no file is written.
        if (!exports::ExportWorkbook(database, selection, out))
            throw UserError("فرمت خروجي فايل متني ستوني ندارد؛ فايلي نوشته نشد");
        said(ctx, exports::kSummaryDoneMessage);
    }
    return kExitOk;
}

// JSON mode dumps every column of every row. Text mode prints the key and the shown columns, and
// quiet mode drops only the header line.
int listLayout(Context& ctx, services::TableService& service, const QStringList& shown)
{
    const QList<services::Record> rows = service.load();
    if (ctx.json) {
        QJsonArray all;
        for (const services::Record& r : rows)
            all.append(QJsonObject::fromVariantMap(r));
        ctx.out << QJsonDocument(all).toJson(QJsonDocument::Compact) << '\n';
        return kExitOk;
    }
    const QString key = service.table().key;
    if (!ctx.quiet)
        ctx.out << key << '\t' << shown.join('\t') << '\n';
    for (const services::Record& r : rows) {
        QStringList line{r.value(key).toString()};
        for (const QString& c : shown)
            line << r.value(c).toString();
        ctx.out << line.join('\t') << '\n';
    }
    return kExitOk;
}

int runFormat(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(rawArgs, {"--yes"},
        {"--col", "--field", "--width", "--separator", "--fill", "--align", "--format", "--row", "--kind"});
    const QStringList& p = args.positional();
    // The first word picks the layout, and a verb must follow it.
    if (p.size() < 2 || (p[0] != "summary" && p[0] != "punches"))
        throw UsageError{};
    db::Database database = openDatabase(ctx);
    const bool summary = p[0] == "summary";
    // Either layout service is used through the TableService interface from here on.
    std::unique_ptr<services::TableService> service;
    if (summary)
        service = std::make_unique<exports::SummaryLayoutService>(database);
    else
        service = std::make_unique<exports::PunchLayoutService>(database);
    const QString verb = p[1];
    if (verb == "list" && p.size() == 2)
        return listLayout(ctx, *service,
            summary
                ? QStringList{"ColNo", "fldName", "fldLen", "Seprator", "fillSpaceChar", "Align", "Format"}
                : QStringList{"Row", "FieldName", "Space", "FormatNo", "FormatText"});
    // Deletion takes the row key as the third word; RemoveRow handles confirmation.
    if (verb == "delete" && p.size() == 3)
        return RemoveRow(ctx, args, *service, p[2]);
    // Only a plain "add" with no extra words remains.
    if (verb != "add" || p.size() != 2)
        throw UsageError{};
    services::Record r;
    if (summary) {
        const QString align = args.value("--align", "right");
        const QString format = args.value("--format", "minutes");
        if (align != "right" && align != "left")
            throw UsageError{"--align بايد right يا left باشد"};
        if (format != "minutes" && format != "hours")
            throw UsageError{"--format بايد minutes يا hours باشد"};
        // Align is stored as 1 for left and 0 for right, and Format as 1 for hours and 0 for
        // minutes.
        r = {{"ColNo", args.value("--col")}, {"fldName", args.value("--field")},
            {"fldLen", args.value("--width")}, {"Seprator", args.value("--separator")},
            {"fillSpaceChar", args.value("--fill")}, {"Align", align == "left" ? 1 : 0},
            {"Format", format == "hours" ? 1 : 0}};
    } else {
        // --format: the format's index for kinds with a list, else the value.
        QVariant formatNo = 0;
        QString formatText = args.value("--format");
        const exports::PunchKind* kind = exports::FindPunchKind(args.value("--kind"));
        bool number = false;
        const int index = formatText.toInt(&number);
        // For a kind with a format list and a number in range, the index and the list's text are
        // both stored. For example, "--format 2" with three formats gives FormatNo 2 and
        // formats[2]. Typed-value kinds, unknown kinds and non-numeric text keep FormatNo 0 and
        // the given text.
        if (kind && !kind->typedValue && number && index >= 0 && index < kind->formats.size()) {
            formatNo = index;
            formatText = kind->formats[index];
        } else if (kind && !kind->typedValue && number) {
            formatNo = index; // outside the list: the column writes zeros
        }
        r = {{"Row", args.value("--row")}, {"FieldName", args.value("--kind")},
            {"Space", args.value("--width")}, {"FormatNo", formatNo}, {"FormatText", formatText}};
    }
    // The key returned by save is what SaidStored reports.
    return SaidStored(ctx, service->save(r, true));
}

} // namespace

// Registers both commands with their usage and descriptions.
void addExportCommands(std::vector<Command>& commands)
{
    commands.push_back({"export",
        "summary | summary-report | punches | dbf | xlsx --from DATE --to DATE [--person ID | --group ID] "
        "--out FILE",
        "خروجي فايل متني، فايل dBASE حقوق و صفحه گسترده", runExport});
    commands.push_back({"export-format",
        "summary list | summary add --col N --field NAME --width N [--separator S] [--fill C] [--align "
        "right|left] "
        "[--format minutes|hours] | punches list | punches add --row N --kind KIND --width N [--format "
        "INDEX|VALUE] "
        "| summary|punches delete ID --yes",
        "تعريف فرمت خروجي فايل متني", runFormat});
}

} // namespace qelvan::cli
