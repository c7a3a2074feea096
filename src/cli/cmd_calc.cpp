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

bool exists(db::Database& db, const QString& sql, int id)
{
    QSqlQuery q = db.prepare(sql);
    q.addBindValue(id);
    db::Database::run(q);
    return q.next();
}

int positiveId(const Arguments& args, const QString& name)
{
    bool ok = false;
    const int id = args.value(name).toInt(&ok);
    if (!ok || id <= 0)
        throw UsageError{name + " بايد يک عدد مثبت باشد"};
    return id;
}

} // namespace

calc::WorkSelection SelectionFromArguments(db::Database& db, const Arguments& args)
{
    if (!args.hasValue("--from") || !args.hasValue("--to"))
        throw UserError(calc::kNoPeriodMessage);
    if (args.hasValue("--person") && args.hasValue("--group"))
        throw UsageError{"--person و --group با هم داده نمي شوند"};
    calc::WorkSelection s;
    s.FromJalali = args.value("--from");
    s.ToJalali = args.value("--to");
    if (args.hasValue("--person")) {
        s.scope = calc::Scope::Person;
        s.PersonId = positiveId(args, "--person");
        s.PersonIndex = 0;
        if (!exists(db, "SELECT 1 FROM IOPERSONELS WHERE PERSONELSID = ?", s.PersonId))
            throw UserError("کارمندي با اين شناسه وجود ندارد", std::to_string(s.PersonId));
    } else if (args.hasValue("--group")) {
        s.scope = calc::Scope::Group;
        s.GroupId = positiveId(args, "--group");
        s.GroupIndex = 0;
        if (!exists(db, "SELECT 1 FROM IOGROUPS WHERE GROUPSID = ?", s.GroupId))
            throw UserError("گروهي با اين شناسه وجود ندارد", std::to_string(s.GroupId));
    }
    calc::ResolveWorkSelection(db, s);
    if (s.FromDay > s.ToDay)
        throw UserError("از تاريخ بعد از تا تاريخ است");
    return s;
}

namespace {

int runCalc(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(rawArgs, {"--rounding"}, {"--from", "--to", "--person", "--group"});
    if (!args.positional().isEmpty())
        throw UsageError{};
    db::Database database = openDatabase(ctx);
    calc::RunRequest request;
    request.selection = SelectionFromArguments(database, args);
    // The rounding variant runs without the leave and mission summary, as the window's command does.
    request.rounding = args.has("--rounding");
    request.summary = !request.rounding;

    std::atomic<bool> stop{false};
    StopOnInterrupt(&stop);
    calc::RunReport report;
    {
        TerminalProgress bar(ctx);
        report = calc::CalculatePersons(database, request, stop,
            [&](int percent, const QString& status) { bar.update(percent, status); });
    }
    StopOnInterrupt(nullptr);

    if (ctx.json) {
        QJsonArray messages;
        for (const calc::TIOErrors& m : report.messages)
            messages.append(QJsonObject{{"code", QString::fromStdString(m.PersonCode)},
                {"name", QString::fromStdString(m.PersonName)},
                {"date", QString::fromStdString(DayNumberToJalali(m.Day))},
                {"text", QString::fromStdString(m.Text)}});
        ctx.out << QJsonDocument(
            QJsonObject{{"persons", report.persons}, {"rows", static_cast<qint64>(report.rows)},
                {"stopped", report.stopped}, {"messages", messages}})
                       .toJson(QJsonDocument::Compact)
                << '\n';
        return report.stopped ? kExitFailed : kExitOk;
    }
    if (report.stopped) {
        ctx.err << calc::kRunStoppedMessage << '\n';
        return kExitFailed;
    }
    for (const calc::TIOErrors& m : report.messages)
        ctx.out << QString::fromStdString(calc::MessageLine(m)) << '\n';
    ctx.out << calc::kRunFinishedMessage << '\n';
    return kExitOk;
}

} // namespace

void addCalcCommand(std::vector<Command>& commands)
{
    commands.push_back({"calc", "--from YYYY/MM/DD --to YYYY/MM/DD [--person ID | --group ID] [--rounding]",
        "محاسبات کارکرد افراد در بازه و محدوده انتخاب شده", runCalc});
}

} // namespace qelvan::cli
