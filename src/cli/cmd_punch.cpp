/*
 * Adds, lists and deletes single punch records through punches::PunchService. runPunch dispatches
 * on the first positional. list builds its own service, bounded by an optional period, while add
 * and delete share a service built without bounds. A person code is turned into a card number with
 * cardOf before a record is written or filtered. Output is tab-separated text, or a single compact
 * JSON value.
 */
#include "cli/command.h"

#include "core/user_error.h"
#include "masterdata/leave_records.h"
#include "punches/punch_records.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

namespace qelvan::cli {

namespace {

int addPunch(Context& ctx, punches::PunchService& service, const Arguments& args)
{
    // Person, date and time are all required; none of them has a default.
    if (!args.hasValue("--person") || !args.hasValue("--date") || !args.hasValue("--time"))
        throw UsageError{"--person، --date و --time لازم است"};
    // The mode defaults to "0". Only the literal strings "0", "1" and "2" pass, so "00" or " 1"
    // are rejected.
    const QString mode = args.value("--mode", "0");
    if (mode != "0" && mode != "1" && mode != "2")
        throw UsageError{"--mode بايد 0 (عادي)، 1 (مرخصي) يا 2 (ماموريت) باشد"};
    // Records are keyed by card number, so a person with no card is rejected before anything is
    // saved.
    const QString card = service.cardOf(args.value("--person"));
    if (card.isEmpty())
        throw UserError(punches::kNoCardMessage, args.value("--person").toStdString());
    // The date is parsed and stored in the text form DayRange::firstText gives. The time is stored
    // exactly as typed.
    services::Record r{{"CARDNO", card}, {"SETIOMODE", mode.toInt()},
        {"IOSDATE", calc::DayRange{calc::ParseDay(args.value("--date")), 0}.firstText()},
        {"IOTIME", args.value("--time")}};
    // The key returned by save is printed as an integer id in JSON, or passed to SaidStored
    // otherwise.
    const QVariant key = service.save(r, true);
    if (ctx.json)
        ctx.out << QJsonDocument(QJsonObject{{"id", key.toLongLong()}}).toJson(QJsonDocument::Compact)
                << '\n';
    else
        SaidStored(ctx, key);
    return kExitOk;
}

int listPunches(Context& ctx, db::Database& database, const Arguments& args)
{
    QString from, to;
    // If neither bound is given, from and to stay empty and the service is built with empty
    // bounds.
    if (args.hasValue("--from") || args.hasValue("--to")) {
        const calc::DayRange range = calc::ParsePeriod(args.value("--from"), args.value("--to"));
        from = range.firstText();
        to = range.lastText();
    }
    punches::PunchService service(database, from, to);
    QString card;
    if (args.hasValue("--person")) {
        // Unlike add, a person without a card here reports the no-person message.
        card = service.cardOf(args.value("--person"));
        if (card.isEmpty())
            throw UserError(masterdata::kNoPersonMessage, args.value("--person").toStdString());
    }
    QJsonArray rows;
    // An empty card lists the punches of every card.
    for (const services::Record& r : service.list(card)) {
        // JSON rows are collected and printed once after the loop, while text rows are printed as
        // they come.
        if (ctx.json)
            rows.append(QJsonObject{{"id", r.value("FILERECORDID").toLongLong()},
                {"card", r.value("CARDNO").toString()}, {"name", r.value("PersonName").toString()},
                {"date", r.value("IOSDATE").toString()}, {"time", r.value("IOTIME").toString()},
                {"mode", r.value("SETIOMODE").toInt()}, {"edited", r.value("IOUPDATET").toInt() == 1}});
        else
            ctx.out << r.value("FILERECORDID").toLongLong() << '\t' << r.value("CARDNO").toString() << '\t'
                    << r.value("PersonName").toString() << '\t' << r.value("IOSDATE").toString() << '\t'
                    << r.value("IOTIME").toString() << '\t' << r.value("ModeText").toString() << '\t'
                    << (r.value("IOUPDATET").toInt() == 1 ? "اصلاح شده" : "") << '\n';
    }
    if (ctx.json)
        ctx.out << QJsonDocument(rows).toJson(QJsonDocument::Compact) << '\n';
    return kExitOk;
}

// Single punches through the service of the punch registration window.
int runPunch(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(rawArgs, {"--yes"}, {"--person", "--date", "--time", "--mode", "--from", "--to"});
    const QStringList& p = args.positional();
    const QString action = p.isEmpty() ? "list" : p[0];
    db::Database database = openDatabase(ctx);
    if (action == "list" && p.size() <= 1)
        return listPunches(ctx, database, args);
    punches::PunchService service(database);
    if (action == "add" && p.size() == 1)
        return addPunch(ctx, service, args);
    if (action == "delete" && p.size() == 2) {
        // Confirmation is checked before the id is parsed or looked up.
        RequireConfirmation(args);
        const int id = PositiveId(p[1]);
        // The row is counted first, so an unknown id raises a UserError naming it instead of being
        // passed to remove.
        QSqlQuery q = database.prepare("SELECT COUNT(*) FROM IOFILERECORD WHERE FILERECORDID = ?");
        q.addBindValue(id);
        db::Database::run(q);
        // Both a missing result row and a count of zero mean there is no such record.
        if (!q.next() || q.value(0).toInt() == 0)
            throw UserError("رديفي با اين شناسه وجود ندارد", p[1].toStdString());
        service.remove(id);
        if (!ctx.quiet)
            ctx.out << "حذف شد: " << p[1] << '\n';
        return kExitOk;
    }
    throw UsageError{};
}

} // namespace

void addPunchCommand(std::vector<Command>& commands)
{
    commands.push_back({"punch",
        "[add --person CODE --date D --time HH:MM [--mode 0|1|2] | list [--person CODE] [--from D --to D] | "
        "delete ID --yes]",
        "ثبت، فهرست و حذف تک ترددها؛ تردد ثبت شده با دست اصلاح شده علامت مي خورد", runPunch});
}

} // namespace qelvan::cli
