/*
 * Manages program users through the add, passwd, rights, delete and list actions, each chosen by
 * the first positional word and an exact word count. Each action checks its arguments before it
 * opens the database, then hands the work to the masterdata functions. done prints a confirmation
 * with the user name unless --quiet is set.
 */
#include "cli/command.h"

#include "core/user_error.h"
#include "masterdata/users.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qelvan::cli {

namespace {

std::array<bool, db::kRightCount> rightsOf(const Arguments& args)
{
    // Without --rights the text none is parsed. An unknown name makes ParseRights return nothing,
    // and the command fails with that name in the message.
    const auto rights = db::ParseRights(args.value("--rights", "none"));
    if (!rights)
        throw UsageError{"دسترسي ناشناخته: " + args.value("--rights")};
    return *rights;
}

int listUsers(Context& ctx, db::Database& database)
{
    const auto users = db::ListUsers(database);
    QJsonArray rows;
    for (const db::AppUser& u : users) {
        QStringList granted;
        QJsonObject rights;
        // Every right index is turned into its column name. JSON maps each name to true or false;
        // text lists only the granted ones, comma-joined, and is empty when there are none.
        for (int i = 0; i < db::kRightCount; ++i) {
            const QString column = db::RightColumn(static_cast<db::Right>(i));
            rights[column] = u.rights[static_cast<size_t>(i)];
            if (u.rights[static_cast<size_t>(i)])
                granted << column;
        }
        if (ctx.json)
            rows.append(QJsonObject{{"id", u.id}, {"name", u.loginName}, {"rights", rights}});
        else
            ctx.out << u.id << '\t' << u.loginName << '\t' << granted.join(',') << '\n';
    }
    if (ctx.json)
        ctx.out << QJsonDocument(rows).toJson(QJsonDocument::Compact) << '\n';
    return kExitOk;
}

// The same service as the users window: the same checks and messages.
int runUser(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(rawArgs, {"--yes"}, {"--rights", "--password-file"});
    const QStringList& p = args.positional();
    if (p.isEmpty())
        throw UsageError{};
    const QString action = p[0];
    // done reads p[1], so it is only called from actions that checked for two positional words.
    auto done = [&](const QString& what) {
        if (!ctx.quiet)
            ctx.out << what << ": " << p[1] << '\n';
        return kExitOk;
    };
    if (action == "add" && p.size() == 2) {
        // Rights are parsed before the database opens and before the password is asked for, so a
        // bad --rights fails without a prompt.
        const auto rights = rightsOf(args);
        db::Database database = openDatabase(ctx);
        masterdata::AddUser(database, p[1], readNewPassword(args), rights);
        return done("کاربر ثبت شد");
    }
    if (action == "passwd" && p.size() == 2) {
        db::Database database = openDatabase(ctx);
        masterdata::SetPassword(database, p[1], readNewPassword(args));
        return done("رمز عبور تغيير کرد");
    }
    // Unlike add, rights needs --rights itself rather than defaulting to none.
    if (action == "rights" && p.size() == 2 && args.hasValue("--rights")) {
        const auto rights = rightsOf(args);
        db::Database database = openDatabase(ctx);
        masterdata::SetRights(database, p[1], rights);
        return done("دسترسي ها ثبت شد");
    }
    if (action == "delete" && p.size() == 2) {
        if (!args.has("--yes"))
            throw UsageError{"حذف کاربر را با --yes تاييد کنيد"};
        db::Database database = openDatabase(ctx);
        masterdata::RemoveUser(database, p[1]);
        return done("کاربر حذف شد");
    }
    if (action == "list" && p.size() == 1) {
        db::Database database = openDatabase(ctx);
        return listUsers(ctx, database);
    }
    // A known action with the wrong number of words also lands here.
    throw UsageError{};
}

} // namespace

void addUserCommand(std::vector<Command>& commands)
{
    commands.push_back({"user",
        "add NAME [--rights all|none|RIGHT,...] [--password-file F] | passwd NAME [--password-file F] "
        "| rights NAME --rights all|none|RIGHT,... | delete NAME --yes | list",
        "کاربران برنامه و دسترسي هاي آنها", runUser});
}

} // namespace qelvan::cli
