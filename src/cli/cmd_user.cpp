#include "cli/command.h"

#include "core/user_error.h"
#include "db/users.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qelvan::cli {

namespace {

int runUser(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(rawArgs, {}, {"--rights", "--password-file"});
    const QStringList& p = args.positional();
    if (p.isEmpty())
        throw UsageError{};
    const QString action = p[0];
    if (action == "add" && p.size() == 2) {
        const auto rights = db::ParseRights(args.value("--rights", "none"));
        if (!rights)
            throw UsageError{"دسترسي ناشناخته: " + args.value("--rights")};
        db::Database database = openDatabase(ctx);
        db::AddUser(database, p[1], readNewPassword(args), *rights);
        if (!ctx.quiet)
            ctx.out << "کاربر ثبت شد: " << p[1] << '\n';
        return kExitOk;
    }
    if (action == "passwd" && p.size() == 2) {
        db::Database database = openDatabase(ctx);
        db::SetPassword(database, p[1], readNewPassword(args));
        if (!ctx.quiet)
            ctx.out << "رمز عبور تغيير کرد: " << p[1] << '\n';
        return kExitOk;
    }
    if (action == "list" && p.size() == 1) {
        db::Database database = openDatabase(ctx);
        const auto users = db::ListUsers(database);
        QJsonArray rows;
        for (const db::AppUser& u : users) {
            QStringList granted;
            QJsonObject rights;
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
    throw UsageError{};
}

} // namespace

void addUserCommand(std::vector<Command>& commands)
{
    commands.push_back({"user",
        "add NAME [--rights all|none|RIGHT,...] [--password-file F] | passwd NAME [--password-file F] "
        "| list",
        "کاربران برنامه و دسترسي هاي آنها", runUser});
}

} // namespace qelvan::cli
