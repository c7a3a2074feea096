/*
 * Registers the balances, settle and hourly commands. balances and settle build a selection of the
 * single day given by --to, scoped by --person or --group, run the leave-balance calculation or
 * the settlement, and then list the stored balance table joined to personnel codes. hourly
 * calculates hourly spans for a date range, reads them back from Temp_Calctime and lists them with
 * minute values turned into text. Output is one compact JSON object with --json and tab-separated
 * rows otherwise.
 */
#include "cli/command.h"

#include "calc/engine/hourly_spans.h"
#include "calc/hourly_calculation.h"
#include "calc/leave_balances.h"
#include "core/user_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

namespace qelvan::cli {

namespace {

// The balances run up to one date: a selection of that single day.
calc::WorkSelection balanceSelection(db::Database& db, const Arguments& args)
{
    // The same day is both ends of the range, so the selection covers just that date.
    const int32_t to = calc::ParseDay(args.value("--to"));
    return calc::ResolveSelection(db, calc::DayRange{to, to}, ScopeFromArguments(args));
}

void printBalances(Context& ctx, db::Database& database, const calc::BalanceReport& report)
{
    // Lists every row of the balance table, ordered by personnel code and year-month, not only the
    // persons in the selection.
    QSqlQuery q = database.prepare(
        "SELECT P.PERSONELSCODE, B.YearMonth, B.Days, B.Hour, B.Minute, B.Baghimandeh "
        "FROM Tbl_BaghiMorkhasi B INNER JOIN IOPERSONELS P ON P.PERSONELSID = B.PERSONELSID "
        "ORDER BY P.PERSONELSCODE, B.YearMonth");
    db::Database::run(q);
    QJsonArray rows;
    while (q.next()) {
        // In text mode --quiet hides the rows, but the warnings and the closing message below are
        // still written.
        if (ctx.json)
            rows.append(QJsonObject{{"code", q.value(0).toString()}, {"yearMonth", q.value(1).toString()},
                {"days", q.value(2).toInt()}, {"hours", q.value(3).toInt()}, {"minutes", q.value(4).toInt()},
                {"balance", q.value(5).toLongLong()}});
        else if (!ctx.quiet)
            ctx.out << q.value(0).toString() << '\t' << q.value(1).toString() << '\t' << q.value(2).toInt()
                    << '\t' << q.value(3).toInt() << '\t' << q.value(4).toInt() << '\t'
                    << q.value(5).toLongLong() << '\n';
    }
    if (ctx.json) {
        // The JSON object also carries the report's warnings and its settled count.
        ctx.out << QJsonDocument(
            QJsonObject{{"rows", rows}, {"warnings", QJsonArray::fromStringList(report.warnings)},
                {"settled", report.settled}})
                       .toJson(QJsonDocument::Compact)
                << '\n';
        return;
    }
    for (const QString& w : report.warnings)
        ctx.err << w << '\n';
    ctx.out << calc::kBalancesDoneMessage << '\n';
}

int runBalances(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(rawArgs, {}, {"--to", "--person", "--group"});
    if (!args.positional().isEmpty() || !args.hasValue("--to"))
        throw UsageError{};
    // The result is unused; calling it here means any error it raises about --person or --group
    // comes before the database is opened.
    ScopeFromArguments(args);
    db::Database database = openDatabase(ctx);
    const calc::BalanceReport report = calc::ComputeLeaveBalances(database, balanceSelection(database, args));
    printBalances(ctx, database, report);
    return kExitOk;
}

int runSettle(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(rawArgs, {"--yes"}, {"--to", "--person", "--group"});
    if (!args.positional().isEmpty() || !args.hasValue("--to"))
        throw UsageError{};
    ScopeFromArguments(args);
    // Confirmation is checked after the scope and before the database is opened.
    if (!args.has("--yes"))
        throw UsageError{QString(calc::kConfirmMessage) + " (--yes)"};
    db::Database database = openDatabase(ctx);
    const calc::BalanceReport report = calc::SettleLeave(database, balanceSelection(database, args));
    if (!ctx.json && !ctx.quiet)
        ctx.out << QString("تسويه ثبت شد براي %1 نفر").arg(report.settled) << '\n';
    printBalances(ctx, database, report);
    return kExitOk;
}

int runHourly(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(rawArgs, {"--limited"}, {"--from", "--to", "--person", "--group"});
    if (!args.positional().isEmpty())
        throw UsageError{};
    db::Database database = openDatabase(ctx);
    // Unlike balances, this takes a date range built from the arguments.
    const calc::WorkSelection selection = SelectionFromArguments(database, args);
    const calc::HourlyReport report = calc::CalculateHourlySpans(database, selection, args.has("--limited"));
    QSqlQuery q
        = database.prepare("SELECT cardno, Datein, InTime, dateout, OutTime, SumTime FROM Temp_Calctime "
                           "WHERE Datein >= ? AND Datein <= ? ORDER BY cardno, Datein, InTime");
    q.addBindValue(selection.days.firstText());
    q.addBindValue(selection.days.lastText());
    db::Database::run(q);
    QJsonArray spans;
    // Turns a stored minute count into text through MinutesToText.
    auto minutes = [](const QVariant& v) { return QString::fromStdString(calc::MinutesToText(v.toInt())); };
    while (q.next()) {
        // A row without a SumTime gets an empty sum in both output forms.
        if (ctx.json)
            spans.append(QJsonObject{{"card", q.value(0).toString()}, {"dateIn", q.value(1).toString()},
                {"in", minutes(q.value(2))}, {"dateOut", q.value(3).toString()}, {"out", minutes(q.value(4))},
                {"sum", q.value(5).isNull() ? QString() : minutes(q.value(5))}});
        else if (!ctx.quiet)
            ctx.out << q.value(0).toString() << '\t' << q.value(1).toString() << '\t' << minutes(q.value(2))
                    << '\t' << q.value(3).toString() << '\t' << minutes(q.value(4)) << '\t'
                    << (q.value(5).isNull() ? QString() : minutes(q.value(5))) << '\n';
    }
    // The closing message is written even with --quiet; JSON adds the report's persons value next
    // to the spans.
    if (ctx.json)
        ctx.out << QJsonDocument(QJsonObject{{"persons", report.persons}, {"spans", spans}})
                       .toJson(QJsonDocument::Compact)
                << '\n';
    else
        ctx.out << "عمليات به پايان رسيد" << '\n';
    return kExitOk;
}

} // namespace

void addBalanceCommands(std::vector<Command>& commands)
{
    // These usage strings are what printHelp and the per-command help show.
    commands.push_back(
        {"balances", "--to YYYY/MM/DD [--person ID | --group ID]", "محاسبات باقيمانده مرخصي", runBalances});
    commands.push_back(
        {"settle", "--to YYYY/MM/DD [--person ID | --group ID] --yes", "تسويه مرخصي", runSettle});
    commands.push_back({"hourly", "--from YYYY/MM/DD --to YYYY/MM/DD [--person ID | --group ID] [--limited]",
        "محاسبات کارکرد ساعتي", runHourly});
}

} // namespace qelvan::cli
