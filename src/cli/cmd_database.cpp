/*
 * Implements "init" and "upgrade". init builds a masterdata::StartPlan from its options before the
 * database is opened, so bad options fail before any database work. Next it upgrades the schema of
 * an existing database, and only when no user exists does it add an administrator and apply the
 * plan, inside one transaction. upgrade runs UpgradeSchema and can add the standard sets. Both
 * commands report the list of added items as JSON or as lines.
 */
#include "cli/command.h"

#include "core/user_error.h"
#include "db/database.h"
#include "db/schema_setup.h"
#include "masterdata/calendars.h"
#include "masterdata/first_start.h"
#include "masterdata/standard_sets.h"
#include "masterdata/users.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qelvan::cli {

namespace {

// Options that are not given leave the StartPlan defaults in place.
masterdata::StartPlan startPlan(const Arguments& args)
{
    masterdata::StartPlan plan;
    if (args.hasValue("--organisation"))
        plan.organisation = args.value("--organisation");
    if (args.hasValue("--day"))
        plan.dayLength = args.value("--day");
    if (args.hasValue("--year"))
        plan.calendarYear = masterdata::CalendarYear(args.value("--year"));
    // CalendarYear returning zero is taken as an unusable year and becomes a usage error.
    if (plan.calendarYear && *plan.calendarYear == 0)
        throw UsageError{"سال تقويم را چهار رقمي بدهيد: " + args.value("--year")};
    // The week is set when --thursday or --friday-working is given. For example, "--thursday half"
    // alone gives setWeek true and fridayHoliday true.
    plan.setWeek = args.hasValue("--thursday") || args.has("--friday-working");
    plan.fridayHoliday = !args.has("--friday-working");
    if (args.hasValue("--thursday"))
        plan.thursday = masterdata::ReadThursdayRule(args.value("--thursday"));
    if (args.hasValue("--shift")) {
        // "07:30-15:30" splits into two trimmed times; text without exactly one '-' throws. The
        // Thursday end falls back to DefaultShift's own default.
        const QStringList times = args.value("--shift").split('-');
        if (times.size() != 2)
            throw UsageError{"ساعت شيفت را به صورت HH:MM-HH:MM بدهيد: " + args.value("--shift")};
        plan.shift = masterdata::DefaultShift{times[0].trimmed(), times[1].trimmed(),
            args.value("--thursday-to", masterdata::DefaultShift{}.thursdayTo)};
    }
    return plan;
}

int runInit(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(rawArgs, {"--friday-working"},
        {"--admin", "--password-file", "--organisation", "--day", "--year", "--thursday", "--shift",
            "--thursday-to"});
    if (!args.positional().isEmpty())
        throw UsageError{};
    // The plan is validated before the database is opened.
    const masterdata::StartPlan plan = startPlan(args);
    db::Database database = openDatabase(ctx);
    // A newly created database skips UpgradeSchema; an existing one starts the added list with its
    // upgrade lines.
    QStringList added = database.wasCreated() ? QStringList() : db::UpgradeSchema(database);
    QString admin;
    // On a rerun with users present, no admin is added, the start plan is not applied, and admin
    // stays empty.
    if (!db::HasUsers(database)) {
        // A fresh office: its administrator, the standard kinds and what it told us.
        admin = args.value("--admin", "admin");
        // The password is read before the transaction starts.
        const QString password = readNewPassword(args);
        db::Transaction tx(database);
        // The administrator gets the rights parsed from "all"; the optional result is dereferenced
        // without a check.
        masterdata::AddUser(database, admin, password, *db::ParseRights("all"));
        added += masterdata::ApplyStartPlan(database, plan);
        tx.commit();
    }
    // "admin" is an empty string in the JSON when no administrator was added.
    if (ctx.json) {
        ctx.out << QJsonDocument(
            QJsonObject{{"database", database.endpoint().describe()}, {"created", database.wasCreated()},
                {"added", QJsonArray::fromStringList(added)}, {"admin", admin}})
                       .toJson(QJsonDocument::Compact)
                << '\n';
        return kExitOk;
    }
    if (!ctx.quiet) {
        ctx.out << (database.wasCreated() ? "بانک اطلاعاتي ايجاد شد: " : "بانک اطلاعاتي موجود است: ")
                << database.endpoint().describe() << '\n';
        for (const QString& line : added)
            ctx.out << line << '\n';
        if (!admin.isEmpty())
            ctx.out << "کاربر مدير ايجاد شد: " << admin << '\n';
    }
    return kExitOk;
}

int runUpgrade(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(rawArgs, {"--standard-sets"}, {});
    if (!args.positional().isEmpty())
        throw UsageError{};
    db::Database database = openDatabase(ctx);
    // The schema upgrade always runs; the standard sets are added only with the flag.
    QStringList added = db::UpgradeSchema(database);
    // Without the flag, the missing-sets notice goes to the error stream, and only in plain,
    // non-quiet mode.
    if (args.has("--standard-sets"))
        added += masterdata::AddStandardSets(database);
    else if (!ctx.json && !ctx.quiet && !masterdata::MissingStandardSets(database).isEmpty())
        ctx.err << "انواع استاندارد (انواع روز، مرخصي، ماموريت و عناوين حقوق) کامل نيست؛ با --standard-sets "
                   "افزوده مي شوند و چيزي از تعريف هاي شما تغيير نمي کند"
                << '\n';
    if (ctx.json) {
        ctx.out << QJsonDocument(QJsonObject{{"added", QJsonArray::fromStringList(added)}})
                       .toJson(QJsonDocument::Compact)
                << '\n';
        return kExitOk;
    }
    // Added lines are printed even in quiet mode; only the final status line is suppressed.
    for (const QString& line : added)
        ctx.out << line << '\n';
    if (!ctx.quiet)
        ctx.out << (added.isEmpty() ? "ساختار بانک اطلاعاتي به روز است" : "ساختار بانک اطلاعاتي به روز شد")
                << '\n';
    return kExitOk;
}

} // namespace

void addDatabaseCommands(std::vector<Command>& commands)
{
    commands.push_back({"init",
        "[--admin NAME] [--password-file FILE] [--organisation NAME] [--day HH:MM] [--year YYYY] "
        "[--thursday half|full|holiday] [--friday-working] [--shift HH:MM-HH:MM [--thursday-to HH:MM]]",
        "ايجاد بانک اطلاعاتي و کاربر مدير با انواع استاندارد (وقتي کاربري نيست): سازمان، طول روز، هفته کاري، "
        "تقويم سال با تعطيلات رسمي و شيفت پيش فرض",
        runInit});
    commands.push_back({"upgrade", "[--standard-sets]",
        "به روز رساني ساختار بانک اطلاعاتي (و افزودن انواع استاندارد جا افتاده)", runUpgrade});
}

} // namespace qelvan::cli
