#include "backup/backup.h"
#include "backup/backup_engine.h"

#include "core/child_process.h"
#include "core/private_file.h"
#include "core/user_error.h"
#include "db/database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <algorithm>

namespace qelvan::backup {

namespace {

// The client tools of the newest installed version, else those on PATH: a
// dump must be read by a pg_restore at least as new as its pg_dump.
QString tool(const QString& name)
{
    QDir root("/usr/lib/postgresql");
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
        [](const QString& a, const QString& b) { return a.toDouble() > b.toDouble(); });
    for (const QString& v : versions) {
        const QString path = root.filePath(v + "/bin/" + name);
        if (QFileInfo(path).isExecutable())
            return path;
    }
    const QString onPath = QStandardPaths::findExecutable(name);
    if (onPath.isEmpty())
        throw UserError("برنامه " + name.toStdString() + " پيدا نشد؛ ابزارهاي PostgreSQL را نصب کنيد");
    return onPath;
}

QStringList connectionArguments(const db::Endpoint& endpoint)
{
    return {"--host=" + endpoint.dataSource, "--port=" + QString::number(endpoint.port),
        "--username=" + endpoint.user, "--no-password"};
}

struct ToolResult {
    QByteArray out;
    QByteArray err;
};

ToolResult runTool(
    const QString& name, const QStringList& arguments, const db::Endpoint* endpoint, const char* failure)
{
    QProcess process;
    // The password reaches the tool in its own environment, never on the
    // command line or in a file, and the tool ends with this process.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("PGPASSWORD");
    env.remove("PGPASSFILE");
    if (endpoint)
        env.insert("PGPASSWORD", endpoint->password);
    env.insert("PGCONNECT_TIMEOUT", "10");
    process.setProcessEnvironment(env);
    EndWithThisProcess(process);
    process.start(tool(name), arguments);
    if (!process.waitForStarted())
        throw UserError(failure, (name + ": " + process.errorString()).toStdString());
    process.closeWriteChannel();
    process.waitForFinished(-1);
    ToolResult result{process.readAllStandardOutput(), process.readAllStandardError()};
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw UserError(failure, QString::fromLocal8Bit(result.err).trimmed().left(2000).toStdString());
    return result;
}

class PostgresBackupEngine : public BackupEngine {
public:
    void write(db::Database& db, const QString& file) const override
    {
        const db::Endpoint& endpoint = db.endpoint();
        {
            // Made first, so the dump lands in a file of the owner alone.
            QFile f(file);
            if (!CreateOwnerOnly(f))
                throw UserError(kBackupFailed, f.errorString().toStdString());
        }
        // pg_dump reads one snapshot of the whole database.
        runTool("pg_dump",
            connectionArguments(endpoint)
                + QStringList{"--format=custom", "--file=" + file, "--dbname=" + endpoint.catalog},
            &endpoint, kBackupFailed);
    }

    void check(const QString& file) const override
    {
        const ToolResult list = runTool("pg_restore", {"--list", file}, nullptr, kNotABackup);
        const QString contents = QString::fromUtf8(list.out).toLower();
        for (const QString& t : CoreTables())
            if (!contents.contains(" table public " + t.toLower() + " "))
                throw UserError(kNotABackup, "missing table " + t.toStdString());
    }

    void endOtherSessions(db::Database& db) const override
    {
        QSqlQuery q(db.sql());
        const bool ran
            = q.exec("SELECT COUNT(*) FILTER (WHERE NOT pg_terminate_backend(pid)) FROM pg_stat_activity "
                     "WHERE datname = current_database() AND pid <> pg_backend_pid() "
                     "AND backend_type = 'client backend'");
        if (!ran)
            throw UserError(kSessionsLeft, q.lastError().text().toStdString());
        if (q.next() && q.value(0).toInt() > 0)
            throw UserError(kSessionsLeft, QString("%1 sessions").arg(q.value(0).toInt()).toStdString());
    }

    void readOneMoment(db::Database& db) const override
    {
        db.exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY");
    }

    void replace(const db::Endpoint& endpoint, const QString& file) const override
    {
        check(file);
        // One transaction: a failure anywhere leaves the database as it was.
        runTool("pg_restore",
            connectionArguments(endpoint)
                + QStringList{"--clean", "--if-exists", "--single-transaction", "--no-owner",
                    "--no-privileges", "--dbname=" + endpoint.catalog, file},
            &endpoint, kRestoreFailed);
    }
};

} // namespace

std::unique_ptr<BackupEngine> MakePostgresBackupEngine()
{
    return std::make_unique<PostgresBackupEngine>();
}

std::unique_ptr<BackupEngine> MakeSqliteBackupEngine();

std::unique_ptr<BackupEngine> BackupEngine::create(db::Engine engine)
{
    if (engine == db::Engine::PostgreSQL)
        return MakePostgresBackupEngine();
    return MakeSqliteBackupEngine();
}

} // namespace qelvan::backup
