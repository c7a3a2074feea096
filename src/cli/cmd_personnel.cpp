/*
 * Provides the personnel command (list, CSV import and export, delete) and the portal-password
 * command (status, set or clear the organisation's default web-portal password). Import passes the
 * file's bytes and the marker cards to ImportPersonnel. If any row is refused, the command lists
 * the refused rows and reports failure, and --dry-run checks the rows without storing them. Export
 * writes through PrivateSaveFile and commits only after a complete write. The password is never
 * printed; status reports only whether one is set.
 */
#include "cli/command.h"

#include "core/private_file.h"
#include "core/user_error.h"
#include "masterdata/organisation_settings.h"
#include "masterdata/personnel.h"
#include "masterdata/personnel_csv.h"
#include "punches/marker_cards.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qelvan::cli {

namespace {

int listPersonnel(Context& ctx, db::Database& database)
{
    masterdata::PersonnelService service(database, {});
    QJsonArray rows;
    for (const services::Record& r : service.load()) {
        // A missing shift converts to 0. A null GROUPSID becomes JSON null and is left out of the
        // text columns.
        const int shift = r.value(masterdata::kShiftField).toInt();
        if (ctx.json)
            rows.append(QJsonObject{{"id", r.value("PERSONELSID").toInt()},
                {"code", r.value("PERSONELSCODE").toString()},
                {"firstName", r.value("PERSONELSFIRSTNAME").toString()},
                {"lastName", r.value("PERSONELSLASTNAMES").toString()}, {"shift", shift},
                {"group",
                    r.value("GROUPSID").isNull() ? QJsonValue() : QJsonValue(r.value("GROUPSID").toInt())}});
        else
            ctx.out << r.value("PERSONELSID").toInt() << '\t' << r.value("PERSONELSCODE").toString() << '\t'
                    << r.value("PERSONELSFIRSTNAME").toString() << '\t'
                    << r.value("PERSONELSLASTNAMES").toString() << '\t' << shift << '\n';
    }
    if (ctx.json)
        ctx.out << QJsonDocument(rows).toJson(QJsonDocument::Compact) << '\n';
    return kExitOk;
}

int importPersonnel(Context& ctx, db::Database& database, const Arguments& args)
{
    QFile file(args.value("--file"));
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(
            "فايل پرسنل خوانده نشد", (args.value("--file") + ": " + file.errorString()).toStdString());
    const bool dryRun = args.has("--dry-run");
    const masterdata::PersonnelImport result
        = masterdata::ImportPersonnel(database, file.readAll(), punches::ReadMarkerCards(), dryRun);
    // Every refused row is printed with its line number, with no cap, before the summary.
    for (const masterdata::RefusedRow& r : result.refused)
        ctx.err << "سطر " << r.line << ": " << r.reason << '\n';
    // A single refused row fails the whole command. The summary gives the refused and total row
    // counts and says that no employee was stored.
    if (!result.refused.isEmpty()) {
        ctx.err << QString("%1 سطر از %2 سطر پذيرفته نشد؛ هيچ کارمندي ثبت نشد")
                       .arg(result.refused.size())
                       .arg(result.rows)
                << '\n';
        return kExitFailed;
    }
    // The JSON includes dryRun so a caller can tell a check from a real store. The text message
    // reports rows checked in that case, and rows stored otherwise.
    if (ctx.json)
        ctx.out << QJsonDocument(
            QJsonObject{{"rows", result.rows}, {"stored", result.stored}, {"dryRun", dryRun}})
                       .toJson(QJsonDocument::Compact)
                << '\n';
    else if (!ctx.quiet)
        ctx.out << (dryRun ? QString("%1 کارمند بررسي شد؛ همه پذيرفتني است").arg(result.rows)
                           : QString("%1 کارمند ثبت شد").arg(result.stored))
                << '\n';
    return kExitOk;
}

int exportPersonnel(Context& ctx, db::Database& database, const Arguments& args)
{
    int rows = 0;
    // The export text is built in memory first. rows receives the employee count for the message.
    const QByteArray content = masterdata::ExportPersonnel(database, &rows);
    // Names, national ids, addresses: the owner's alone.
    PrivateSaveFile file(args.value("--file"));
    // A short write counts as failure, and commit is reached only after open and a full write both
    // succeed.
    if (!file.open() || file.write(content) != content.size() || !file.commit())
        throw UserError(
            "فايل پرسنل نوشته نشد", (args.value("--file") + ": " + file.errorString()).toStdString());
    if (!ctx.quiet)
        ctx.out << QString("%1 کارمند نوشته شد").arg(rows) << '\n';
    return kExitOk;
}

// The employees: listing, the CSV import and export, removal.
int runPersonnel(Context& ctx, const QStringList& rawArgs)
{
    // --dry-run and --yes are accepted for every action, but only import and delete read them.
    const Arguments args(rawArgs, {"--dry-run", "--yes"}, {"--file"});
    const QStringList& p = args.positional();
    const QString action = p.isEmpty() ? "list" : p[0];
    if (action == "list" && p.size() <= 1) {
        db::Database database = openDatabase(ctx);
        return listPersonnel(ctx, database);
    }
    // The file option is checked before the database is opened, for both import and export.
    if ((action == "import" || action == "export") && p.size() == 1) {
        if (!args.hasValue("--file"))
            throw UsageError{"فايل را با --file بدهيد"};
        db::Database database = openDatabase(ctx);
        return action == "import" ? importPersonnel(ctx, database, args)
                                  : exportPersonnel(ctx, database, args);
    }
    if (action == "delete" && p.size() == 2) {
        // Confirmation and the id are checked before the database is opened.
        RequireConfirmation(args);
        const int id = PositiveId(p[1]);
        db::Database database = openDatabase(ctx);
        masterdata::PersonnelService service(database, {});
        // The returned row is not used. The call runs RowWithKey's lookup of the id before
        // service.remove.
        RowWithKey(service, id);
        service.remove(id);
        if (!ctx.quiet)
            ctx.out << "حذف شد: " << id << '\n';
        return kExitOk;
    }
    throw UsageError{};
}

// The organisation's default web-portal password. It is read, never shown.
int runPortalPassword(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(rawArgs, {}, {"--password-file"});
    const QStringList& p = args.positional();
    const QString action = p.isEmpty() ? "status" : p[0];
    if (p.size() > 1)
        throw UsageError{};
    if (action == "status") {
        db::Database database = openDatabase(ctx);
        // An empty stored value counts as not set. That is also what clear leaves behind.
        const bool set = !masterdata::PortalDefaultPassword(database).isEmpty();
        if (ctx.json)
            ctx.out << QJsonDocument(QJsonObject{{"set", set}}).toJson(QJsonDocument::Compact) << '\n';
        else
            ctx.out << (set ? "رمز پيش فرض پورتال وب تعيين شده است" : "رمز پيش فرض پورتال وب تعيين نشده است")
                    << '\n';
        return kExitOk;
    }
    if (action == "set") {
        // The new password is read before the database is opened, so a rejected password never
        // touches it.
        const QString password = readNewPassword(args);
        db::Database database = openDatabase(ctx);
        masterdata::SetPortalDefaultPassword(database, password);
        if (!ctx.quiet)
            ctx.out << "ثبت شد" << '\n';
        return kExitOk;
    }
    if (action == "clear") {
        db::Database database = openDatabase(ctx);
        // Clearing stores an empty value, and status then reports the password as not set.
        masterdata::SetPortalDefaultPassword(database, {});
        if (!ctx.quiet)
            ctx.out << "پاک شد" << '\n';
        return kExitOk;
    }
    throw UsageError{};
}

} // namespace

// Registers the personnel and portal-password commands, with usage texts matching the actions
// their handlers accept.
void addPersonnelCommands(std::vector<Command>& commands)
{
    commands.push_back(
        {"personnel", "[list | import --file F.csv [--dry-run] | export --file F.csv | delete ID --yes]",
            "پرسنل: فهرست، ورود و خروج فايل CSV، حذف", runPersonnel});
    commands.push_back({"portal-password", "[status | set [--password-file FILE] | clear]",
        "رمز پيش فرض پورتال وب (دست کم 8 نويسه؛ Argon2id آن ذخيره مي شود)", runPortalPassword});
}

} // namespace qelvan::cli
