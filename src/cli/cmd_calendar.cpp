/*
 * Implements the "calendar" and "daykind" commands. Each one dispatches on its first positional
 * word, defaulting to "list", together with the exact number of positional words; any other
 * combination throws a UsageError. Calendar actions work through masterdata::CalendarService and
 * the masterdata helpers, and day kinds through DayKindService. The shared helpers PositiveId,
 * RowWithKey, SaidStored, RemoveRow and RequireConfirmation load rows, confirm deletes and report
 * saves. Listings collect JSON rows and print them once at the end, or write tab-separated lines
 * in text mode.
 */
#include "cli/command.h"

#include "calendar/jalali_day_number.h"
#include "core/user_error.h"
#include "db/database.h"
#include "masterdata/calendars.h"
#include "masterdata/official_holidays.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qelvan::cli {

namespace {

// Prints the whole array as one compact JSON line.
void printJson(Context& ctx, const QJsonArray& rows)
{
    ctx.out << QJsonDocument(rows).toJson(QJsonDocument::Compact) << '\n';
}

// Fills the two counts of a marking result, solar holidays first and then the estimated ones, into
// one message.
QString holidaysText(const masterdata::MarkedHolidays& marked)
{
    return QString("تعطيلات رسمي: %1، تعطيلات قمري تخميني (براي تاييد در نماي ماه): %2")
        .arg(marked.solar)
        .arg(marked.estimated);
}

int listCalendars(Context& ctx, db::Database& database)
{
    QJsonArray rows;
    // Text mode shows the first day through FirstDayNames; JSON mode keeps the raw firstDay
    // number.
    for (const masterdata::CalendarSummary& c : masterdata::ListCalendars(database)) {
        if (ctx.json)
            rows.append(QJsonObject{{"id", c.id}, {"year", c.year}, {"name", c.name},
                {"firstDay", c.firstDay}, {"days", c.days}});
        else
            ctx.out << c.id << '\t' << c.year << '\t' << c.name << '\t'
                    << masterdata::FirstDayNames().value(c.firstDay) << '\t' << c.days << '\n';
    }
    if (ctx.json)
        printJson(ctx, rows);
    return kExitOk;
}

// month is passed unchanged to LoadCalendarDays; runCalendar passes 0 when --month is absent.
int listDays(Context& ctx, db::Database& database, int calendarId, int month)
{
    QJsonArray rows;
    for (const masterdata::CalendarDay& d : masterdata::LoadCalendarDays(database, calendarId, month)) {
        const QString date = QString::fromStdString(DayNumberToJalali(d.dayNumber));
        if (ctx.json)
            rows.append(QJsonObject{{"date", date}, {"dayNumber", d.dayNumber}, {"kind", d.kind}});
        else
            ctx.out << date << '\t' << d.kind << '\n';
    }
    if (ctx.json)
        printJson(ctx, rows);
    return kExitOk;
}

// Unlike positiveId, this accepts zero and negative numbers and only rejects text that is not a
// number.
int wholeNumber(const Arguments& args, const QString& option)
{
    bool ok = false;
    const int n = args.value(option).toInt(&ok);
    if (!ok)
        throw UsageError{option + " بايد عدد باشد"};
    return n;
}

// Work calendars: the same service and generation the calendar window uses.
int runCalendar(Context& ctx, const QStringList& rawArgs)
{
    // The first list holds bare flags, and the second holds options that carry values.
    const Arguments args(rawArgs, {"--yes", "--same-weekday", "--holidays"},
        {"--year", "--name", "--first-day", "--month", "--date", "--kind", "--every"});
    const QStringList& p = args.positional();
    const QString action = p.isEmpty() ? "list" : p[0];
    db::Database database = openDatabase(ctx);
    masterdata::CalendarService service(database);
    // Both the bare command and "list" alone reach the listing.
    if (action == "list" && p.size() <= 1)
        return listCalendars(ctx, database);
    if (action == "add" && p.size() == 1) {
        if (!args.hasValue("--year"))
            throw UsageError{"سال تقويم را با --year بدهيد"};
        services::Record r{{"CALENDERMASTERYEAR", args.value("--year")},
            {"CALENDERMASTERNAME", args.value("--name")}, {"FIRSTDAY", args.value("--first-day")}};
        // The insert and the optional holiday marking run in one transaction, committed only after
        // both calls return.
        db::Transaction tx(database);
        // addWithin returns the new calendar's key, which then feeds MarkOfficialHolidays.
        const int id = service.addWithin(r).toInt();
        // marked stays empty unless --holidays is given, which is how the summary line is skipped.
        const auto marked = args.has("--holidays")
            ? std::optional(masterdata::MarkOfficialHolidays(database, id))
            : std::nullopt;
        tx.commit();
        // The new id is printed even in quiet mode; only the holiday summary is suppressed.
        ctx.out << id << '\n';
        if (marked && !ctx.quiet)
            ctx.out << holidaysText(*marked) << '\n';
        return kExitOk;
    }
    if (action == "holidays" && p.size() == 2) {
        // Marks holidays on an existing calendar without an explicit transaction here.
        const auto marked = masterdata::MarkOfficialHolidays(database, PositiveId(p[1]));
        if (!ctx.quiet)
            ctx.out << holidaysText(marked) << '\n';
        return kExitOk;
    }
    if (action == "update" && p.size() == 2) {
        // Starts from the stored row, so only the options that are given overwrite fields; save's
        // second argument is false on the update paths and true on the add paths.
        services::Record r = RowWithKey(service, PositiveId(p[1]));
        if (args.hasValue("--name"))
            r.insert("CALENDERMASTERNAME", args.value("--name"));
        if (args.hasValue("--first-day"))
            r.insert("FIRSTDAY", args.value("--first-day"));
        if (args.hasValue("--year"))
            r.insert("CALENDERMASTERYEAR", args.value("--year"));
        service.save(r, false);
        return SaidStored(ctx, p[1]);
    }
    if (action == "delete" && p.size() == 2)
        return RemoveRow(ctx, args, service, p[1]);
    if (action == "days" && p.size() == 2) {
        const int id = PositiveId(p[1]);
        // The returned row is not used; the call looks up the calendar by key before its days are
        // listed.
        RowWithKey(service, id);
        // Without --month, 0 is passed as the month.
        return listDays(ctx, database, id, args.hasValue("--month") ? wholeNumber(args, "--month") : 0);
    }
    if (action == "set-kind" && p.size() == 2) {
        const int id = PositiveId(p[1]);
        RowWithKey(service, id);
        if (!args.hasValue("--date") || !args.hasValue("--kind"))
            throw UsageError{"--date و --kind لازم است"};
        const int32_t day = calc::ParseDay(args.value("--date"));
        const int kind = wholeNumber(args, "--kind");
        int changed = 0;
        // --same-weekday takes precedence over --every, and with neither only the single date is
        // changed.
        if (args.has("--same-weekday"))
            changed = masterdata::ApplyToSameWeekday(database, id, day, kind);
        else if (args.hasValue("--every"))
            changed = masterdata::ApplyEveryPeriod(
                database, id, day, masterdata::ReadRepeatPeriod(args.value("--every")), kind);
        else
            changed = masterdata::SetDayKind(database, id, day, kind);
        // A count of zero is reported as a day that is not in the calendar, with the given date
        // text attached.
        if (changed == 0)
            throw UserError("اين روز در تقويم نيست", args.value("--date").toStdString());
        if (!ctx.quiet)
            ctx.out << "روزهاي تغيير کرده: " << changed << '\n';
        return kExitOk;
    }
    throw UsageError{};
}

// JSON mode writes typed fields. Text mode writes a holiday word or an empty column, and the
// colour as an int.
int listDayKinds(Context& ctx, masterdata::DayKindService& service)
{
    QJsonArray rows;
    for (const services::Record& r : service.load()) {
        if (ctx.json)
            rows.append(
                QJsonObject{{"id", r.value("DayKindID").toInt()}, {"name", r.value("DayKindText").toString()},
                    {"holiday", r.value("Holiday").toBool()}, {"color", r.value("Color").toInt()}});
        else
            ctx.out << r.value("DayKindID").toInt() << '\t' << r.value("DayKindText").toString() << '\t'
                    << (r.value("Holiday").toBool() ? "تعطيل" : "") << '\t' << r.value("Color").toInt()
                    << '\n';
    }
    if (ctx.json)
        printJson(ctx, rows);
    return kExitOk;
}

int runDayKind(Context& ctx, const QStringList& rawArgs)
{
    // Flags are --yes, --holiday and --working; --id, --name and --color carry values.
    const Arguments args(rawArgs, {"--yes", "--holiday", "--working"}, {"--id", "--name", "--color"});
    const QStringList& p = args.positional();
    const QString action = p.isEmpty() ? "list" : p[0];
    db::Database database = openDatabase(ctx);
    masterdata::DayKindService service(database);
    if (action == "list" && p.size() <= 1)
        return listDayKinds(ctx, service);
    if (action == "add" && p.size() == 1) {
        if (!args.hasValue("--id"))
            throw UsageError{"ترتيب نوع روز را با --id بدهيد"};
        // Holiday is true only when --holiday is given, and Color falls back to "0" when --color
        // is absent.
        services::Record r{{"DayKindID", args.value("--id")}, {"DayKindText", args.value("--name")},
            {"Holiday", args.has("--holiday")}, {"Color", args.value("--color", "0")}};
        service.save(r, true);
        return SaidStored(ctx, args.value("--id"));
    }
    if ((action == "update" || action == "delete") && p.size() == 2) {
        bool ok = false;
        const int id = p[1].toInt(&ok);
        // Day-kind ids may be 0, unlike the ids checked by PositiveId; only non-numbers and
        // negatives are rejected.
        if (!ok || id < 0)
            throw UsageError{"ترتيب نوع روز بايد عدد باشد: " + p[1]};
        // The row is loaded before both update and delete.
        services::Record r = RowWithKey(service, id);
        if (action == "delete") {
            // Deletion goes ahead only after RequireConfirmation, which the usage text ties to
            // --yes.
            RequireConfirmation(args);
            service.remove(id);
            if (!ctx.quiet)
                ctx.out << "حذف شد: " << p[1] << '\n';
            return kExitOk;
        }
        if (args.hasValue("--name"))
            r.insert("DayKindText", args.value("--name"));
        if (args.hasValue("--color"))
            r.insert("Color", args.value("--color"));
        // Holiday changes only if one of the two flags is given; if both are given, --holiday wins
        // and true is stored.
        if (args.has("--holiday") || args.has("--working"))
            r.insert("Holiday", args.has("--holiday"));
        service.save(r, false);
        return SaidStored(ctx, p[1]);
    }
    throw UsageError{};
}

} // namespace

// Registers both commands with their usage and descriptions.
void addCalendarCommands(std::vector<Command>& commands)
{
    commands.push_back({"calendar",
        "[list | add --year YYYY [--name TEXT] [--first-day 0-6] [--holidays] | holidays ID | update ID "
        "[--name "
        "TEXT] [--first-day N] | delete ID --yes | days ID [--month M] | set-kind ID --date DATE --kind K "
        "[--same-weekday | --every "
        "N]]",
        "تقويم هاي کاري: ساخت سال با روزهايش و تعطيلات رسمي، فهرست و نوع روزها", runCalendar});
    commands.push_back({"daykind",
        "[list | add --id N --name TEXT [--holiday] [--color N] | update N [--name TEXT] [--holiday | "
        "--working] [--color N] | delete N --yes]",
        "انواع روزها", runDayKind});
}

} // namespace qelvan::cli
