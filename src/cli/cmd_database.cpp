#include "cli/command.h"

#include "core/user_error.h"
#include "db/schema_setup.h"
#include "masterdata/users.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qelvan::cli {

namespace {

int runInit(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(rawArgs, {}, {"--admin", "--password-file"});
    if (!args.positional().isEmpty())
        throw UsageError{};
    db::Database database = openDatabase(ctx);
    const QStringList added = database.wasCreated() ? QStringList() : db::UpgradeSchema(database);
    QString admin;
    if (!db::HasUsers(database)) {
        admin = args.value("--admin", "admin");
        masterdata::AddUser(database, admin, readNewPassword(args), *db::ParseRights("all"));
    }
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
    const Arguments args(rawArgs, {}, {});
    if (!args.positional().isEmpty())
        throw UsageError{};
    db::Database database = openDatabase(ctx);
    const QStringList added = db::UpgradeSchema(database);
    if (ctx.json) {
        ctx.out << QJsonDocument(QJsonObject{{"added", QJsonArray::fromStringList(added)}})
                       .toJson(QJsonDocument::Compact)
                << '\n';
        return kExitOk;
    }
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
    commands.push_back({"init", "[--admin NAME] [--password-file FILE]",
        "ايجاد بانک اطلاعاتي و کاربر مدير (وقتي کاربري نيست)", runInit});
    commands.push_back({"upgrade", "", "به روز رساني ساختار بانک اطلاعاتي", runUpgrade});
}

} // namespace qelvan::cli
