/*
 * Implements the "calc" command and the scope and selection parsing that the export command also
 * uses. runCalc first turns the options into a calc::WorkSelection, with the person or group scope
 * checked before the dates are resolved. It then runs calc::CalculatePersons with an atomic stop
 * flag that an InterruptGuard can set and a terminal progress bar fed by a callback. Finally it
 * prints either one compact JSON object or plain message lines. A stopped run always ends with
 * kExitFailed.
 */
#include "cli/command.h"

#include "calc/calculation_run.h"
#include "calendar/jalali_day_number.h"
#include "cli/progress.h"
#include "cli/terminal.h"
#include "core/user_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

namespace qelvan::cli {

namespace {

// Parses an option's value as an int; a non-number or anything at or below zero throws a
// UsageError naming the option. For example "--person 12" gives 12, while "--person 0" or
// "--person abc" throws.
int positiveId(const Arguments& args, const QString& name)
{
    bool ok = false;
    const int id = args.value(name).toInt(&ok);
    if (!ok || id <= 0)
        throw UsageError{name + " بايد يک عدد مثبت باشد"};
    return id;
}

} // namespace

calc::PersonScope ScopeFromArguments(const Arguments& args)
{
    // Giving both options is rejected instead of letting one take precedence.
    if (args.hasValue("--person") && args.hasValue("--group"))
        throw UsageError{"--person و --group با هم داده نمي شوند"};
    if (args.hasValue("--person"))
        return calc::PersonScope::person(positiveId(args, "--person"));
    if (args.hasValue("--group"))
        return calc::PersonScope::group(positiveId(args, "--group"));
    // With neither option, the run covers everyone.
    return calc::PersonScope::everyone();
}

// The scope is parsed before ResolveSelection sees the dates, so a conflicting or bad scope is
// reported first. The export command uses the same function.
calc::WorkSelection SelectionFromArguments(db::Database& db, const Arguments& args)
{
    const calc::PersonScope scope = ScopeFromArguments(args);
    return calc::ResolveSelection(db, args.value("--from"), args.value("--to"), scope);
}

namespace {

int runCalc(Context& ctx, const QStringList& rawArgs)
{
    // Going by how it is used below, "--rounding" is a bare flag and the other four options carry
    // values.
    const Arguments args(rawArgs, {"--rounding"}, {"--from", "--to", "--person", "--group"});
    // calc takes no positional words; any stray word is a usage error.
    if (!args.positional().isEmpty())
        throw UsageError{};
    db::Database database = openDatabase(ctx);
    calc::RunRequest request;
    request.selection = SelectionFromArguments(database, args);
    // The rounding variant runs without the leave and mission summary, as the window's command does.
    request.rounding = args.has("--rounding");
    request.summary = !request.rounding;

    // Shared by InterruptGuard, which can set it, and CalculatePersons, which receives it;
    // report.stopped shows whether the run ended early.
    std::atomic<bool> stop{false};
    calc::RunReport report;
    {
        const InterruptGuard interrupt(stop);
        TerminalProgress bar(ctx);
        // The lambda only forwards each percent and status text to the bar.
        report = calc::CalculatePersons(database, request, stop,
            [&](int percent, const QString& status) { bar.update(percent, status); });
    }

    // JSON mode prints the report even for a stopped run: "stopped" is true and the exit code is
    // still kExitFailed.
    if (ctx.json) {
        QJsonArray messages;
        for (const calc::TIOErrors& m : report.messages)
            messages.append(QJsonObject{{"code", QString::fromStdString(m.PersonCode)},
                {"name", QString::fromStdString(m.PersonName)},
                {"date", QString::fromStdString(DayNumberToJalali(m.Day))},
                {"text", QString::fromStdString(m.Text)}});
        // rows is cast to qint64 for the JSON value; the seconds object splits the timing into
        // load, compute and store.
        ctx.out << QJsonDocument(
            QJsonObject{{"persons", report.persons}, {"rows", static_cast<qint64>(report.rows)},
                {"stopped", report.stopped}, {"messages", messages},
                // Where the time went, for benchmarks.
                {"seconds",
                    QJsonObject{{"load", report.loadSeconds}, {"compute", report.computeSeconds},
                        {"store", report.storeSeconds}}}})
                       .toJson(QJsonDocument::Compact)
                << '\n';
        return report.stopped ? kExitFailed : kExitOk;
    }
    // In text mode a stopped run prints only the stop message to the error stream and none of the
    // collected messages.
    if (report.stopped) {
        ctx.err << calc::kRunStoppedMessage << '\n';
        return kExitFailed;
    }
    // Each message becomes one line through calc::MessageLine, followed by the finished message.
    for (const calc::TIOErrors& m : report.messages)
        ctx.out << QString::fromStdString(calc::MessageLine(m)) << '\n';
    ctx.out << calc::kRunFinishedMessage << '\n';
    return kExitOk;
}

} // namespace

// Registers the command name, its usage text, its description and the handler.
void addCalcCommand(std::vector<Command>& commands)
{
    commands.push_back({"calc", "--from YYYY/MM/DD --to YYYY/MM/DD [--person ID | --group ID] [--rounding]",
        "محاسبات کارکرد افراد در بازه و محدوده انتخاب شده", runCalc});
}

} // namespace qelvan::cli
