/*
 * Registers two portal commands. portal-account changes one employee's portal user name, role and
 * password. role lists, adds, updates and deletes roles along with their permission sets.
 * runPortalAccount checks its arguments before it opens the database, then runs every requested
 * change inside one db::Transaction that is committed only after all of them have run. runRole
 * opens the database first and then dispatches on its first positional. permissionList and roleId
 * turn option text into ids for runRole.
 */
#include "cli/command.h"
#include "core/user_error.h"
#include "portal/accounts.h"
#include "portal/roles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace qelvan::cli {

namespace {

// An employee's portal fields, as the personnel window sets them.
int runPortalAccount(Context& ctx, const QStringList& rawArgs)
{
    // --default-password is a bare flag. --username, --role and --password-file each take a value.
    const Arguments args(rawArgs, {"--default-password"}, {"--username", "--role", "--password-file"});
    const QStringList& p = args.positional();
    // Exactly one positional is allowed: the employee code that every change below applies to.
    if (p.size() != 1)
        throw UsageError{};
    // The two password sources exclude each other. This is checked before the database is opened,
    // so a bad combination never touches it.
    if (args.has("--default-password") && args.hasValue("--password-file"))
        throw UsageError{"--default-password و --password-file با هم داده نمي شوند"};
    db::Database database = openDatabase(ctx);
    // The username, role and password changes share this transaction, and tx.commit() runs only if
    // none of them threw.
    db::Transaction tx(database);
    // Each change runs only when its option is given. So `portal-account CODE` with no options
    // commits an empty transaction and still prints its confirmation.
    if (args.hasValue("--username"))
        portal::SetEmployeeUserName(database, p[0], args.value("--username"));
    if (args.hasValue("--role")) {
        bool ok = false;
        const QString role = args.value("--role");
        // "none" maps to id 0, which is passed on as the role. Any other text must parse as a
        // positive integer: "7" gives 7, while "0", "-3" and "x" are rejected.
        const qint64 id = role == "none" ? 0 : role.toLongLong(&ok);
        if (role != "none" && (!ok || id <= 0))
            throw UsageError{"--role بايد شناسه سطح دسترسي يا none باشد"};
        portal::SetEmployeeRole(database, p[0], id);
    }
    // The else means only one password path runs. The check above already refuses a request for
    // both.
    if (args.has("--default-password"))
        portal::ResetEmployeePassword(database, p[0]);
    else if (args.hasValue("--password-file"))
        portal::SetEmployeePassword(database, p[0], readNewPassword(args));
    tx.commit();
    if (!ctx.quiet)
        ctx.out << "ثبت شد" << '\n';
    return kExitOk;
}

// Turns --permissions text into a set of ids. "all", with surrounding spaces allowed, expands to
// every permission LoadPermissions returns. Otherwise the text is comma-separated, empty pieces
// are skipped and duplicates collapse, so "3,,5, 3" gives {3, 5}. The pieces only have to parse as
// integers.
QSet<qint64> permissionList(db::Database& database, const QString& text)
{
    QSet<qint64> ids;
    if (text.trimmed() == "all") {
        for (const portal::Permission& p : portal::LoadPermissions(database))
            ids.insert(p.id);
        return ids;
    }
    for (const QString& part : text.split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        // One non-numeric piece rejects the whole list.
        if (!ok)
            throw UsageError{"--permissions بايد all يا شناسه ها با ويرگول باشد"};
        ids.insert(id);
    }
    return ids;
}

// Parses a role id given as a positional: "12" gives 12, while "0", "-1" and "abc" raise
// UsageError.
qint64 roleId(const QString& text)
{
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    if (!ok || id <= 0)
        throw UsageError{"شناسه سطح دسترسي بايد عدد مثبت باشد"};
    return id;
}

// The portal's roles: what its "سطح دسترسي" pages do.
int runRole(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(
        rawArgs, {"--active", "--inactive", "--yes"}, {"--title", "--code", "--permissions"});
    const QStringList& p = args.positional();
    // With no positional the action defaults to list.
    const QString action = p.isEmpty() ? "list" : p[0];
    db::Database database = openDatabase(ctx);
    // A list with extra positionals skips this branch and ends at the final UsageError.
    if (action == "list" && p.size() <= 1) {
        const QList<portal::Role> roles = portal::ListRoles(database);
        if (ctx.json) {
            QJsonArray rows;
            for (const portal::Role& r : roles) {
                // The permission set is copied and sorted, so the JSON ids come out in ascending
                // order whatever the set's iteration order.
                QList<qint64> ids(r.permissions.begin(), r.permissions.end());
                std::sort(ids.begin(), ids.end());
                QJsonArray permissions;
                for (qint64 id : ids)
                    permissions.append(id);
                rows.append(QJsonObject{{"id", r.id}, {"title", r.title}, {"code", r.code},
                    {"active", r.active}, {"permissions", permissions}, {"employees", r.holders}});
            }
            ctx.out << QJsonDocument(rows).toJson(QJsonDocument::Compact) << '\n';
        } else {
            for (const portal::Role& r : roles)
                ctx.out << r.id << '\t' << r.title << '\t' << (r.active ? "فعال" : "غير فعال") << '\t'
                        << r.permissions.size() << " دسترسي\t" << r.holders << " نفر" << '\n';
        }
        return kExitOk;
    }
    // This conflict is checked only after the list branch, so listing ignores both flags.
    if (args.has("--active") && args.has("--inactive"))
        throw UsageError{"--active و --inactive با هم داده نمي شوند"};
    if (action == "add" && p.size() == 2) {
        portal::Role role;
        role.title = p[1];
        role.code = args.value("--code");
        role.active = !args.has("--inactive");
        role.permissions = permissionList(database, args.value("--permissions"));
        const qint64 id = portal::SaveRole(database, role);
        if (!ctx.quiet)
            ctx.out << "ثبت شد: " << id << '\n';
        return kExitOk;
    }
    if (action == "update" && p.size() == 2) {
        // The stored role is loaded first, so fields whose options are absent are saved back
        // unchanged.
        std::optional<portal::Role> role = portal::LoadRole(database, roleId(p[1]));
        if (!role)
            throw UserError(portal::kUnknownRoleMessage);
        if (args.hasValue("--title"))
            role->title = args.value("--title");
        if (args.hasValue("--code"))
            role->code = args.value("--code");
        // When either flag is given, active becomes true exactly when --active was the one given.
        if (args.has("--active") || args.has("--inactive"))
            role->active = args.has("--active");
        // --permissions replaces the whole set; it does not add to it.
        if (args.hasValue("--permissions"))
            role->permissions = permissionList(database, args.value("--permissions"));
        portal::SaveRole(database, *role);
        if (!ctx.quiet)
            ctx.out << "ثبت شد" << '\n';
        return kExitOk;
    }
    if (action == "delete" && p.size() == 2) {
        // Confirmation is required before the id is even parsed.
        RequireConfirmation(args);
        portal::DeleteRole(database, roleId(p[1]));
        if (!ctx.quiet)
            ctx.out << "حذف شد" << '\n';
        return kExitOk;
    }
    throw UsageError{};
}

} // namespace

void addPortalCommands(std::vector<Command>& commands)
{
    commands.push_back({"portal-account",
        "CODE [--username NAME] [--role ID|none] [--password-file FILE | --default-password]",
        "نام کاربري، سطح دسترسي و کلمه عبور پورتال وب يک کارمند", runPortalAccount});
    commands.push_back({"role",
        "[list | add TITLE [--code C] [--permissions all|1,2,..] [--inactive] | update ID [--title T] "
        "[--code C] "
        "[--permissions ..] [--active|--inactive] | delete ID --yes]",
        "سطح هاي دسترسي پورتال وب و دسترسي هاي هر يک", runRole});
}

} // namespace qelvan::cli
