/*
 * Provides four commands over shift data. shift edits shifts and their time rows, band edits one
 * shift's coefficient rows, shift-day edits one employee's single-day shifts, and day-length edits
 * the organisation's day lengths. Each command opens the database, builds a service bound to its
 * scope, such as a shift number or a person id, and dispatches on its first positional. An empty
 * positional means list, or show for day-length. asJson and printJson give the commands a shared
 * JSON form in which a record's columns appear as they are stored.
 */
#include "cli/command.h"

#include "core/user_error.h"
#include "masterdata/organisation_settings.h"
#include "masterdata/shifts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qelvan::cli {

namespace {

// QJsonDocument holds only an array or an object, so any other value ends up printed as an empty
// object.
void printJson(Context& ctx, const QJsonValue& value)
{
    ctx.out << (value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject()))
                   .toJson(QJsonDocument::Compact)
            << '\n';
}

// Copies every column, converting each QVariant with QJsonValue::fromVariant.
QJsonObject asJson(const services::Record& r)
{
    QJsonObject o;
    for (auto i = r.begin(); i != r.end(); ++i)
        o.insert(i.key(), QJsonValue::fromVariant(i.value()));
    return o;
}

// --shift is required and must be a positive id.
int shiftNumber(const Arguments& args)
{
    if (!args.hasValue("--shift"))
        throw UsageError{"شماره شيفت را با --shift بدهيد"};
    return PositiveId(args.value("--shift"));
}

// COLUMN=VALUE of --set, for the header columns the shift window edits.
void applySettings(services::Record& r, const masterdata::ShiftService& service, const QStringList& settings)
{
    // Each --set must be COLUMN=VALUE. The column is matched case-insensitively against the
    // service table and stored under the table's own spelling. The value is everything after the
    // first '=', so "X=a=b" stores "a=b". A missing '=', an unknown column, CalenderName and
    // HAS_HOLIDAY are all rejected.
    for (const QString& s : settings) {
        const qsizetype eq = s.indexOf('=');
        const QString column = eq < 0 ? s : s.left(eq);
        QString known;
        // The loop does not stop at a match, so when two columns differ only in case, the last one
        // wins.
        for (const QString& c : service.table().columns)
            if (c.compare(column, Qt::CaseInsensitive) == 0)
                known = c;
        if (eq < 0 || known.isEmpty() || known == "CalenderName" || known == "HAS_HOLIDAY")
            throw UsageError{"ستون شيفت ناشناخته است: " + s};
        r.insert(known, s.mid(eq + 1));
    }
}

// Shifts with their time rows, through the service of the shift window.
int runShift(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(rawArgs, {"--yes", "--clear-rows"}, {"--name", "--calendar", "--set", "--row"});
    const QStringList& p = args.positional();
    const QString action = p.isEmpty() ? "list" : p[0];
    db::Database database = openDatabase(ctx);
    masterdata::ShiftService service(database);
    if (action == "list" && p.size() <= 1) {
        QJsonArray rows;
        for (const services::Record& r : service.load()) {
            // Each listed shift loads its own time rows, which fill the JSON "rows" array or give
            // the count in text output.
            const auto details = service.loadDetails(r.value("SHIFT_NO"));
            if (ctx.json) {
                QJsonObject o = asJson(r);
                QJsonArray times;
                for (const services::Record& d : details)
                    times.append(asJson(d));
                o.insert("rows", times);
                rows.append(o);
            } else {
                ctx.out << r.value("SHIFT_NO").toInt() << '\t' << r.value("DESCRIPT").toString() << '\t'
                        << r.value("CalenderName").toString() << '\t' << details.size() << '\n';
            }
        }
        if (ctx.json)
            printJson(ctx, rows);
        return kExitOk;
    }
    // add and update share this path. add starts from a new record holding only SHIFT_NO and no
    // rows, while update starts from the stored row and its rows.
    const bool adding = action == "add" && p.size() == 2;
    if (adding || (action == "update" && p.size() == 2)) {
        const int number = PositiveId(p[1]);
        services::Record r = adding ? services::Record{{"SHIFT_NO", number}} : RowWithKey(service, number);
        QList<services::Record> details = adding ? QList<services::Record>{} : service.loadDetails(number);
        if (args.hasValue("--name"))
            r.insert("DESCRIPT", args.value("--name"));
        if (args.hasValue("--calendar"))
            r.insert("calenderMasterID", args.value("--calendar"));
        // --set is applied after --name and --calendar, so it overrides them when it names the
        // same column.
        applySettings(r, service, args.values("--set"));
        // --clear-rows drops the existing rows before the --row entries are appended. Without it,
        // an update appends to the rows already stored.
        if (args.has("--clear-rows"))
            details.clear();
        // ROW_ID,DAY_KIND,H_ENT1,H_EXT1[,H_ENT2,H_EXT2[,TimeInFrom,TimeInTo,TimeOutFrom,TimeOutTo[,CheckRound]]]
        static const QStringList rowColumns{"ROW_ID", "DAY_KIND", "H_ENT1", "H_EXT1", "H_ENT2", "H_EXT2",
            "TimeInFrom", "TimeInTo", "TimeOutFrom", "TimeOutTo", "CheckRound"};
        for (const QString& row : args.values("--row")) {
            // Parts fill rowColumns in order, from 2 up to all 11. "1,0,08:00,16:00" fills ROW_ID,
            // DAY_KIND, H_ENT1 and H_EXT1 and leaves the rest absent. Values stay as text.
            const QStringList parts = row.split(',');
            if (parts.size() < 2 || parts.size() > rowColumns.size())
                throw UsageError{"رديف ساعات شيفت اشتباه است: " + row};
            services::Record d;
            for (qsizetype i = 0; i < parts.size(); ++i)
                d.insert(rowColumns[i], parts[i]);
            details << d;
        }
        // The header and the full row list are saved in one call, and adding tells the service to
        // insert rather than update.
        service.save(r, details, adding);
        if (!ctx.quiet)
            ctx.out << "ثبت شد: " << number << '\n';
        return kExitOk;
    }
    if (action == "delete" && p.size() == 2)
        return RemoveRow(ctx, args, service, p[1]);
    throw UsageError{};
}

// The coefficient bands of one shift.
int runBand(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(rawArgs, {"--yes", "--stepwise"},
        {"--shift", "--type", "--zarib", "--from", "--to", "--const", "--note"});
    const QStringList& p = args.positional();
    const QString action = p.isEmpty() ? "list" : p[0];
    // The shift is read before dispatch, so even list fails without --shift.
    const int shift = shiftNumber(args);
    db::Database database = openDatabase(ctx);
    masterdata::BandService service(database, shift);
    if (action == "list" && p.size() <= 1) {
        QJsonArray rows;
        for (const services::Record& r : service.load()) {
            if (ctx.json)
                rows.append(asJson(r));
            else
                ctx.out << r.value("ZaribID").toInt() << '\t'
                        << masterdata::BandTypeNames().value(r.value("Type").toInt()) << '\t'
                        << r.value("minT").toString() << '\t' << r.value("maxT").toString() << '\t'
                        << r.value("Zarib").toString() << '\t' << r.value("Const").toString() << '\t'
                        << r.value("IsPelekani").toInt() << '\n';
        }
        if (ctx.json)
            printJson(ctx, rows);
        return kExitOk;
    }
    if (action == "add" && p.size() == 1) {
        // Every value is passed as typed; only IsPelekani is computed, as 1 with --stepwise and 0
        // otherwise.
        services::Record r{{"Type", args.value("--type")}, {"Zarib", args.value("--zarib")},
            {"minT", args.value("--from")}, {"maxT", args.value("--to")}, {"Const", args.value("--const")},
            {"IsPelekani", args.has("--stepwise") ? 1 : 0}, {"tozih", args.value("--note")}};
        return SaidStored(ctx, service.save(r, true));
    }
    if (action == "delete" && p.size() == 2)
        return RemoveRow(ctx, args, service, p[1]);
    throw UsageError{};
}

// An employee's shifts on single days.
int runShiftDay(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(rawArgs, {"--yes"}, {"--person", "--date", "--shift", "--note"});
    const QStringList& p = args.positional();
    const QString action = p.isEmpty() ? "list" : p[0];
    // --person is required for every action and must be a positive id.
    if (!args.hasValue("--person"))
        throw UsageError{"شناسه کارمند را با --person بدهيد"};
    db::Database database = openDatabase(ctx);
    masterdata::ShiftDayService service(database, PositiveId(args.value("--person")));
    if (action == "list" && p.size() <= 1) {
        QJsonArray rows;
        for (const services::Record& r : service.load()) {
            if (ctx.json)
                rows.append(asJson(r));
            else
                ctx.out << r.value("id").toInt() << '\t' << r.value(masterdata::kDayDateField).toString()
                        << '\t' << r.value("ShiftMasterId").toString() << '\t' << r.value("Tozih").toString()
                        << '\n';
        }
        if (ctx.json)
            printJson(ctx, rows);
        return kExitOk;
    }
    if (action == "add" && p.size() == 1) {
        // The date and shift number are passed as typed text.
        services::Record r{{masterdata::kDayDateField, args.value("--date")},
            {"ShiftMasterId", args.value("--shift")}, {"Tozih", args.value("--note")}};
        return SaidStored(ctx, service.save(r, true));
    }
    if (action == "delete" && p.size() == 2)
        return RemoveRow(ctx, args, service, p[1]);
    throw UsageError{};
}

// The organisation's day lengths shown and set in the shift window.
int runDayLength(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(rawArgs, {}, {"--day", "--limited"});
    const QStringList& p = args.positional();
    const QString action = p.isEmpty() ? "show" : p[0];
    // More than one positional is rejected for both actions.
    if (p.size() > 1)
        throw UsageError{};
    db::Database database = openDatabase(ctx);
    if (action == "show") {
        const masterdata::DayLengths d = masterdata::ReadDayLengths(database);
        if (ctx.json)
            printJson(ctx, QJsonObject{{"timeOfDay", d.timeOfDay}, {"limitedMinutes", d.limitedMinutes}});
        else
            ctx.out << "هر روز کاري: " << d.timeOfDay << '\n'
                    << "ساعت کاري شيفت ساعتي محدود: " << masterdata::MinutesAsClock(d.limitedMinutes) << '\n';
        return kExitOk;
    }
    // set needs at least one of --day and --limited.
    if (action != "set" || (!args.hasValue("--day") && !args.hasValue("--limited")))
        throw UsageError{};
    // Both read before either is stored.
    const int limited
        = args.hasValue("--limited") ? masterdata::ReadLimitedDayBox(args.value("--limited")) : -1;
    // Both settings are written in one transaction and committed together.
    db::Transaction tx(database);
    if (args.hasValue("--day"))
        masterdata::SetTimeOfDay(database, args.value("--day"));
    // A limited value of -1 means --limited was not given; the test accepts any value of zero or
    // more.
    if (limited >= 0)
        masterdata::SetLimitedDayMinutes(database, limited);
    tx.commit();
    if (!ctx.quiet)
        ctx.out << "ثبت شد" << '\n';
    return kExitOk;
}

} // namespace

void addShiftCommands(std::vector<Command>& commands)
{
    commands.push_back({"shift",
        "[list | add N --name NAME [--calendar ID] [--set COLUMN=VALUE]... [--row "
        "ROW,KIND,ENT1,EXT1[,ENT2,EXT2[,IN_FROM,IN_TO,OUT_FROM,OUT_TO[,ROUND]]]]... | update N [same "
        "options] "
        "[--clear-rows] | delete N --yes]",
        "شيفت ها و ساعات تردد آنها", runShift});
    commands.push_back({"band",
        "--shift N [list | add --type 0-7 [--zarib X] [--from HH:MM] [--to HH:MM] [--const HH:MM] "
        "[--stepwise] "
        "[--note TEXT] | delete ID --yes]",
        "ضرايب شيفت", runBand});
    commands.push_back(
        {"shift-day", "--person ID [list | add --date YYYY/MM/DD --shift N [--note TEXT] | delete ID --yes]",
            "شيفت پرسنل در روزهاي خاص", runShiftDay});
    commands.push_back({"day-length", "[show | set [--day HH:MM] [--limited HH:MM]]",
        "طول روز کاري و ساعت کاري شيفت ساعتي محدود", runDayLength});
}

} // namespace qelvan::cli
