/*
 * Provides the payroll command, which exports a period's payroll either as PDF slips through the
 * template report or as a sheet in xlsx, csv or JSON. It also provides payroll-table, which edits
 * the payroll tables through a TableService chosen by name. The payroll output format comes from
 * the --out extension, and exactly one of --out or --json must be given. For person-scoped tables,
 * --person must bind the service to one person before any action runs. Updates load the row, lay
 * the COLUMN=VALUE pairs over it and save it back.
 */
#include "cli/command.h"

#include "core/user_error.h"
#include "payroll/payroll_report.h"
#include "payroll/payroll_sheet.h"
#include "payroll/payroll_tables.h"
#include "reports/page_sheets.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace qelvan::cli {

namespace {

// The payroll sheet of a period as a workbook, CSV or JSON.
int runPayroll(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(rawArgs, {}, {"--from", "--to", "--person", "--group", "--out", "--per-page"});
    if (!args.positional().isEmpty())
        throw UsageError{};
    const bool json = ctx.json;
    const QString out = args.value("--out");
    // This fails when both --json and --out are given, or when neither is. For example, --json
    // with --out makes both sides true, and no option makes both sides false.
    if (json == !out.isEmpty())
        throw UsageError{"يکي از --out FILE.pdf، --out FILE.xlsx، --out FILE.csv يا --json را بدهيد"};
    // The extension check ignores case, so "SLIP.PDF" also takes the PDF path.
    const bool pdf = out.endsWith(".pdf", Qt::CaseInsensitive);
    int perSheet = 1;
    if (args.hasValue("--per-page")) {
        bool number = false;
        perSheet = args.value("--per-page").toInt(&number);
        // --per-page must be a number that IsFormsPerSheet accepts, and it is allowed only for PDF
        // output. Without the option, perSheet stays 1.
        if (!number || !reports::IsFormsPerSheet(perSheet))
            throw UsageError{"--per-page بايد 1، 2 يا 4 باشد: " + args.value("--per-page")};
        if (!pdf)
            throw UsageError{"--per-page فقط با --out FILE.pdf"};
    }
    // The PDF path never builds the payroll sheet. It hands the selection straight to
    // WriteTemplateReport and returns.
    if (pdf) {
        // The slips from the template FishH, 1, 2 or 4 to an A4 sheet.
        db::Database database = openDatabase(ctx);
        const calc::WorkSelection selection = SelectionFromArguments(database, args);
        WriteTemplateReport(ctx, database, payroll::SlipReportKind(), selection, {}, out, {false, perSheet});
        return kExitOk;
    }
    const bool xlsx = out.endsWith(".xlsx", Qt::CaseInsensitive);
    // In JSON mode out is empty, so the extension checks are skipped. Otherwise anything other
    // than xlsx or csv is refused before the database is opened.
    if (!json && !xlsx && !out.endsWith(".csv", Qt::CaseInsensitive))
        throw UsageError{"پسوند فايل خروجي بايد xlsx يا csv باشد"};
    db::Database database = openDatabase(ctx);
    const calc::WorkSelection selection = SelectionFromArguments(database, args);
    const payroll::PayrollSheet sheet = payroll::BuildPayrollSheet(database, selection);
    if (json) {
        ctx.out << payroll::SheetJson(sheet) << '\n';
        return kExitOk;
    }
    if (xlsx)
        payroll::WriteSheetXlsx(sheet, out);
    else
        payroll::WriteSheetCsv(sheet, out);
    // The message counts sheet rows, one for each person.
    if (!ctx.quiet)
        ctx.out << payroll::kSheetWrittenMessage << ": " << sheet.rows.size() << '\n';
    return kExitOk;
}

// Maps each table name to a new service that the caller owns. Any unknown name, or a missing one
// that would be read as the first positional word, is a usage error.
std::unique_ptr<services::TableService> tableService(db::Database& db, const QString& name)
{
    if (name == "items")
        return std::make_unique<payroll::ItemService>(db);
    if (name == "coefficients")
        return std::make_unique<payroll::CoefficientService>(db);
    if (name == "person-coefficients")
        return std::make_unique<payroll::PersonCoefficientService>(db);
    if (name == "amounts")
        return std::make_unique<payroll::AmountService>(db);
    if (name == "rates")
        return std::make_unique<payroll::RateService>(db);
    throw UsageError{"جدول ناشناخته: " + name};
}

// COLUMN=VALUE pairs of the table's columns.
void setColumns(services::Record& record, const services::TableService& service, const QStringList& pairs)
{
    for (const QString& pair : pairs) {
        // A pair is split at its first '='. For example, "A=b=c" sets column A to "b=c", "A=" sets
        // it to an empty string, and "=5" or a word without '=' (eq of 0 or -1) is refused.
        const qsizetype eq = pair.indexOf('=');
        const QString column = pair.left(eq);
        // The column must be one of the table's columns. IOPERSONELSId is always refused, so the
        // person link cannot be set through a pair.
        if (eq <= 0 || !service.table().columns.contains(column) || column == "IOPERSONELSId")
            throw UsageError{"ستون ناشناخته: " + pair};
        record.insert(column, pair.mid(eq + 1));
    }
}

// The payroll tables through the services their windows use.
int runPayrollTable(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(rawArgs, {"--yes"}, {"--person"});
    const QStringList& p = args.positional();
    if (p.isEmpty())
        throw UsageError{};
    db::Database database = openDatabase(ctx);
    std::unique_ptr<services::TableService> service = tableService(database, p[0]);
    // Person-scoped services are recognised by their type. They need --person, which is bound
    // before any load, save or delete.
    if (auto* own = dynamic_cast<payroll::PersonRowsService*>(service.get())) {
        if (!args.hasValue("--person"))
            throw UsageError{"شخص را با --person بدهيد"};
        own->setPerson(PositiveId(args.value("--person")));
    }
    // The table name is the first positional word, and the action comes second, defaulting to
    // list.
    const QString action = p.size() > 1 ? p[1] : "list";
    if (action == "list" && p.size() <= 2) {
        // The key column comes first, followed by the table's columns in order. Text output prints
        // this header row, and each line follows the same order.
        const QStringList columns = QStringList{service->table().key} + service->table().columns;
        QJsonArray rows;
        if (!ctx.json)
            ctx.out << columns.join('\t') << '\n';
        for (const services::Record& r : service->load()) {
            if (ctx.json) {
                // JSON output carries every field the record holds, not only the listed columns.
                rows.append(QJsonObject::fromVariantMap(r));
                continue;
            }
            QStringList line;
            for (const QString& c : columns)
                line << r.value(c).toString();
            ctx.out << line.join('\t') << '\n';
        }
        if (ctx.json)
            ctx.out << QJsonDocument(rows).toJson(QJsonDocument::Compact) << '\n';
        return kExitOk;
    }
    if (action == "add" && p.size() >= 2) {
        services::Record r;
        setColumns(r, *service, p.mid(2));
        // With no pairs, an empty record is saved as new. What the table accepts then depends on
        // the service.
        return SaidStored(ctx, service->save(r, true));
    }
    if (action == "update" && p.size() >= 3) {
        services::Record r = RowWithKey(*service, PositiveId(p[2]));
        setColumns(r, *service, p.mid(3));
        // The key returned by save is not used. The id that was typed is reported instead.
        service->save(r, false);
        return SaidStored(ctx, p[2]);
    }
    if (action == "delete" && p.size() == 3)
        return RemoveRow(ctx, args, *service, p[2]);
    throw UsageError{};
}

} // namespace

// Registers the payroll report and payroll-table commands, with usage texts matching the checks in
// their handlers.
void addPayrollCommands(std::vector<Command>& commands)
{
    commands.push_back({"payroll",
        "--from DATE --to DATE [--person ID | --group ID] "
        "(--out FILE.pdf [--per-page 1|2|4] | --out FILE.xlsx | --out FILE.csv | --json)",
        "فيش حقوقي (pdf، 1، 2 يا 4 فيش در هر برگ A4 با نشانه برش) يا گزارش فيش حقوقي: "
        "يک سطر براي هر نفر و يک ستون براي هر عنوان",
        runPayroll});
    commands.push_back({"payroll-table",
        "(items | coefficients | person-coefficients | amounts | rates) [--person ID] [list | add "
        "COLUMN=VALUE... "
        "| update ID COLUMN=VALUE... | delete ID --yes]",
        "اضافات و کسور، ضرايب، مبالغ و نرخ هاي اضافه کار و کسر کار", runPayrollTable});
}

} // namespace qelvan::cli
