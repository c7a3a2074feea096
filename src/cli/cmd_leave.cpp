/*
 * Adds the leave and mission commands, which share one handler and differ only in the record kind
 * passed to AbsenceRecordService. runRecords opens the database, builds the service and dispatches
 * on the first positional word: add, list (the default) or delete. add builds a record of fixed
 * columns, daily or hourly depending on whether times were given, and saves it as new. list can
 * filter by person and by period, and prints JSON or tab-separated text. delete goes through the
 * shared RemoveRow helper.
 */
#include "cli/command.h"

#include "core/user_error.h"
#include "masterdata/leave_records.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qelvan::cli {

namespace {

// Parses the option with calc::ParseDay and writes it back out through DayRange::firstText.
// Whatever form was typed, the stored text is always in the form DayRange produces.
QString dateArgument(const Arguments& args, const QString& option)
{
    return calc::DayRange{calc::ParseDay(args.value(option)), 0}.firstText();
}

int addRecord(Context& ctx, masterdata::AbsenceRecordService& service, const Arguments& args)
{
    if (!args.hasValue("--person") || !args.hasValue("--kind") || !args.hasValue("--from"))
        throw UsageError{"--person، --kind و --from لازم است"};
    // A record is hourly as soon as either time is given. Hourly records then need both times and
    // must not have --to, so they cover only the --from day.
    const bool hourly = args.hasValue("--from-time") || args.hasValue("--to-time");
    if (hourly && (!args.hasValue("--from-time") || !args.hasValue("--to-time")))
        throw UsageError{"براي رکورد ساعتي --from-time و --to-time هر دو لازم است"};
    if (hourly && args.hasValue("--to"))
        throw UsageError{"رکورد ساعتي يک روزه است؛ --to را ندهيد"};
    bool ok = false;
    // --kind must be the numeric id of the kind. A name or any other text that toInt rejects is a
    // usage error.
    const int kind = args.value("--kind").toInt(&ok);
    if (!ok)
        throw UsageError{"--kind بايد شناسه عددي نوع باشد"};
    const QString from = dateArgument(args, "--from");
    // MAMORYATTODATE falls back to the from date, so a daily record without --to covers one day.
    // Missing times and notes are stored as empty strings.
    services::Record r{{"PERSONELSID", service.personByCode(args.value("--person"))},
        {service.kind().kindColumn, kind}, {"MAMORYATFROMDATE", from},
        {"MAMORYATTODATE", args.hasValue("--to") ? dateArgument(args, "--to") : from},
        {"MAMORYATFROMH", args.value("--from-time")}, {"MAMORYATTOH", args.value("--to-time")},
        {"IsHour", hourly ? 1 : 0}, {"tozih", args.value("--note")}};
    // The second argument marks the record as new. The JSON output reads the kasrColumn value back
    // from r after this call.
    const QVariant key = service.save(r, true);
    if (ctx.json)
        ctx.out << QJsonDocument(
            QJsonObject{{"id", key.toInt()}, {"kasr", r.value(service.kind().kasrColumn).toInt()}})
                       .toJson(QJsonDocument::Compact)
                << '\n';
    else
        SaidStored(ctx, key);
    return kExitOk;
}

int listRecords(Context& ctx, masterdata::AbsenceRecordService& service, const Arguments& args)
{
    // A person of 0 means no person filter. An unknown --person code is an error rather than
    // silently listing everyone.
    int person = 0;
    if (args.hasValue("--person")) {
        person = service.personByCode(args.value("--person"));
        if (person == 0)
            throw UserError(masterdata::kNoPersonMessage, args.value("--person").toStdString());
    }
    QString from, to;
    // The period is parsed only when a bound is given. ParsePeriod receives both values even when
    // one of them is empty.
    if (args.hasValue("--from") || args.hasValue("--to")) {
        const calc::DayRange range = calc::ParsePeriod(args.value("--from"), args.value("--to"));
        from = range.firstText();
        to = range.lastText();
    }
    const QString kasr = service.kind().kasrColumn;
    QJsonArray rows;
    for (const services::Record& r : service.list(person, from, to)) {
        // Only IsHour == 1 counts as hourly. Any other stored value, null included, is shown as a
        // daily record.
        const bool hourly = r.value("IsHour").toInt() == 1;
        if (ctx.json) {
            rows.append(QJsonObject{{"id", r.value("MAMORYATID").toInt()},
                {"person", r.value("PERSONELSCODE").toString()}, {"name", r.value("PersonName").toString()},
                {"kind", r.value(service.kind().kindColumn).toInt()},
                {"kindName", r.value("KindName").toString()},
                {"from", r.value("MAMORYATFROMDATE").toString()},
                {"to", r.value("MAMORYATTODATE").toString()}, {"hourly", hourly},
                {"fromTime", r.value("MAMORYATFROMH").toString()},
                {"toTime", r.value("MAMORYATTOH").toString()}, {"kasr", r.value(kasr).toInt()},
                {"note", r.value("tozih").toString()}});
            continue;
        }
        // The fifth text column is a "from-to" time range for hourly records and the end date for
        // daily ones, so the columns keep the same count in both cases.
        ctx.out << r.value("MAMORYATID").toInt() << '\t' << r.value("PERSONELSCODE").toString() << '\t'
                << r.value("PersonName").toString() << '\t' << r.value("KindName").toString() << '\t'
                << r.value("MAMORYATFROMDATE").toString() << '\t'
                << (hourly ? r.value("MAMORYATFROMH").toString() + "-" + r.value("MAMORYATTOH").toString()
                           : r.value("MAMORYATTODATE").toString())
                << '\t' << r.value("tozih").toString() << '\n';
    }
    if (ctx.json)
        ctx.out << QJsonDocument(rows).toJson(QJsonDocument::Compact) << '\n';
    return kExitOk;
}

// Leave or mission records through the services of their windows: the same
// checks, the same messages.
int runRecords(Context& ctx, const QStringList& rawArgs, bool leave)
{
    // --yes is accepted here and used only by the delete path inside RemoveRow.
    const Arguments args(
        rawArgs, {"--yes"}, {"--person", "--kind", "--from", "--to", "--from-time", "--to-time", "--note"});
    const QStringList& p = args.positional();
    const QString action = p.isEmpty() ? "list" : p[0];
    db::Database database = openDatabase(ctx);
    masterdata::AbsenceRecordService service(
        database, leave ? masterdata::LeaveRecords() : masterdata::MissionRecords());
    // Each action needs an exact count of positional words, for example delete needs exactly one
    // id. Any other combination is a usage error, raised after the database has been opened.
    if (action == "add" && p.size() == 1)
        return addRecord(ctx, service, args);
    if (action == "list" && p.size() <= 1)
        return listRecords(ctx, service, args);
    if (action == "delete" && p.size() == 2)
        return RemoveRow(ctx, args, service, p[1]);
    throw UsageError{};
}

} // namespace

// Both commands share one usage text because the same handler serves them. Only the boolean passed
// to runRecords differs.
void addLeaveCommands(std::vector<Command>& commands)
{
    const QString usage
        = "[add --person CODE --kind ID --from D [--to D] [--from-time HH:MM --to-time HH:MM] "
          "[--note TEXT] | list [--person CODE] [--from D --to D] | delete ID --yes]";
    commands.push_back({"leave", usage, "ثبت مرخصي روزانه و ساعتي، با کنترل تداخل و سقف نوع مرخصي",
        [](Context& ctx, const QStringList& args) { return runRecords(ctx, args, true); }});
    commands.push_back({"mission", usage, "ثبت ماموريت روزانه و ساعتي",
        [](Context& ctx, const QStringList& args) { return runRecords(ctx, args, false); }});
}

} // namespace qelvan::cli
