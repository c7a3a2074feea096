/*
 * Registers the backup, restore and copy-db commands. Each handler parses its arguments with
 * Arguments, refuses positional arguments or a missing file or target with UsageError, opens the
 * database named in the Context and hands the work to the backup module, then reports completion
 * unless quiet. Restore also demands --yes before the database is opened, and copy-db resolves an
 * @FILE target, shows progress while copying and prints its report as JSON or text.
 */
#include "cli/command.h"

#include "backup/backup.h"
#include "backup/copy_database.h"
#include "cli/progress.h"
#include "core/user_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qelvan::cli {

namespace {

int runBackup(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(rawArgs, {}, {"--out"});
    if (!args.positional().isEmpty() || !args.hasValue("--out"))
        throw UsageError{"فايل پشتيبان را با --out بدهيد"};
    db::Database database = openDatabase(ctx);
    backup::BackupDatabase(database, args.value("--out"));
    if (!ctx.quiet)
        ctx.out << backup::kBackupDone << '\n';
    return kExitOk;
}

int runRestore(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(rawArgs, {"--yes"}, {"--from"});
    if (!args.positional().isEmpty() || !args.hasValue("--from"))
        throw UsageError{"فايل پشتيبان را با --from بدهيد"};
    // Checked before the database is opened, so an unconfirmed restore never opens it.
    if (!args.has("--yes"))
        throw UsageError{"بازگرداندن پشتيبان همه داده هاي فعلي را جايگزين مي کند؛ با --yes تاييد کنيد"};
    db::Database database = openDatabase(ctx);
    backup::RestoreDatabase(database, args.value("--from"));
    if (!ctx.quiet)
        ctx.out << backup::kRestoreDone << '\n';
    return kExitOk;
}

int runCopy(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(rawArgs, {}, {"--to"});
    if (!args.positional().isEmpty() || !args.hasValue("--to"))
        throw UsageError{"رشته اتصال مقصد را با --to بدهيد"};
    QString target = args.value("--to");
    // --to @FILE keeps a server password out of the process list.
    if (target.startsWith('@'))
        target = db::ReadConnectionFile(target.mid(1)).connectionString;
    db::Database database = openDatabase(ctx);
    // Stays false, so nothing here cancels the copy.
    const std::atomic<bool> stop{false};
    TerminalProgress bar(ctx);
    const backup::CopyReport report = backup::CopyDatabase(
        database, target, stop, [&](int percent, const QString& table) { bar.update(percent, table); });
    // Ends the progress display before the report is written.
    bar.finish();
    if (ctx.json) {
        QJsonArray tables;
        for (const backup::TableCopy& t : report.tables)
            tables.append(QJsonObject{{"table", t.table}, {"source", t.source}, {"target", t.target}});
        // Written even with --quiet: one compact line with the row total and, per table, its name
        // with the source and target values.
        ctx.out << QJsonDocument(QJsonObject{{"rows", report.rows}, {"tables", tables}})
                       .toJson(QJsonDocument::Compact)
                << '\n';
        return kExitOk;
    }
    if (!ctx.quiet)
        ctx.out << backup::kCopyDone << ' '
                << QString("(%1 رديف در %2 جدول)").arg(report.rows).arg(report.tables.size()) << '\n';
    return kExitOk;
}

} // namespace

void addBackupCommands(std::vector<Command>& commands)
{
    // Each entry is name, usage, summary and handler, the fields printHelp and run read.
    commands.push_back({"backup", "--out FILE", "پشتيبان گيري از کل بانک اطلاعاتي در يک فايل", runBackup});
    commands.push_back(
        {"restore", "--from FILE --yes", "بازگرداندن بانک اطلاعاتي از فايل پشتيبان", runRestore});
    commands.push_back({"copy-db", "--to CONNSTR|@FILE",
        "انتقال همه داده ها به بانک اطلاعاتي جديد (مثلا از فايل داخلي به سرور PostgreSQL)", runCopy});
}

} // namespace qelvan::cli
