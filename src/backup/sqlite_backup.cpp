#include "backup/backup.h"
#include "backup/backup_engine.h"

#include "core/user_error.h"
#include "db/database.h"
#include "db/sqlite_dialect.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <sqlite3.h>

namespace qelvan::backup {

namespace {

// The attached schema General travels inside the backup as one image in this
// table, so that a backup is one file taken from one snapshot.
constexpr const char* kGeneralImageTable = "qelvan_backup_general";

sqlite3* driverHandle(QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw UserError(kBackupFailed, "no SQLite handle");
    sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
    if (!connection)
        throw UserError(kBackupFailed, "no SQLite handle");
    return connection;
}

// An own connection to one file, closed on leaving.
class Connection {
public:
    Connection(const QString& file, int flags, const char* failure)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db_, flags, nullptr);
        if (rc != SQLITE_OK) {
            const std::string detail = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            sqlite3_close(db_);
            throw UserError(failure, detail);
        }
        sqlite3_busy_timeout(db_, 2000);
    }
    ~Connection() { sqlite3_close(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    sqlite3* get() const { return db_; }

    void exec(const char* sql, const char* failure) const
    {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw UserError(failure, sqlite3_errmsg(db_));
    }
    // The first column of every row.
    QStringList column(const char* sql, const char* failure) const
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) {
            sqlite3_finalize(s);
            throw UserError(failure, sqlite3_errmsg(db_));
        }
        QStringList values;
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        if (rc != SQLITE_DONE)
            throw UserError(failure, sqlite3_errmsg(db_));
        return values;
    }

private:
    sqlite3* db_ = nullptr;
};

// A new file readable by its owner only: backups hold personal data.
void createPrivate(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw UserError(kBackupFailed, f.errorString().toStdString());
}

void writeFile(const QString& path, const QByteArray& bytes, const char* failure)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || f.write(bytes) != bytes.size() || !f.flush())
        throw UserError(failure, f.errorString().toStdString());
}

// Turns a copy of a backup into the two database files, checking it on the
// way: a SQLite file that passes the integrity check and holds our tables.
void unpack(const QString& backup, const QString& mainOut, const QString& generalOut)
{
    QFile in(backup);
    if (!in.open(QIODevice::ReadOnly) || in.read(16) != QByteArray("SQLite format 3", 16))
        throw UserError(kNotABackup, "not a SQLite file");
    in.close();
    QFile::remove(mainOut);
    if (!QFile::copy(backup, mainOut))
        throw UserError(kRestoreFailed, "cannot copy the backup beside the database");
    QFile::setPermissions(mainOut, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QByteArray general;
    {
        const Connection c(mainOut, SQLITE_OPEN_READWRITE, kNotABackup);
        QStringList check;
        try {
            check = c.column("PRAGMA integrity_check", kNotABackup);
        } catch (const UserError&) {
            check = QStringList{"unreadable"};
        }
        if (check != QStringList{"ok"})
            throw UserError(kNotABackup, "integrity check: " + check.join("; ").left(300).toStdString());
        const QStringList tables
            = c.column("SELECT lower(name) FROM sqlite_master WHERE type = 'table'", kNotABackup);
        for (const QString& t : CoreTables())
            if (!tables.contains(t.toLower()))
                throw UserError(kNotABackup, "missing table " + t.toStdString());
        if (tables.contains(kGeneralImageTable)) {
            sqlite3_stmt* s = nullptr;
            const QByteArray sql = QByteArray("SELECT image FROM ") + kGeneralImageTable;
            if (sqlite3_prepare_v2(c.get(), sql.constData(), -1, &s, nullptr) == SQLITE_OK
                && sqlite3_step(s) == SQLITE_ROW)
                general = QByteArray(
                    static_cast<const char*>(sqlite3_column_blob(s, 0)), sqlite3_column_bytes(s, 0));
            sqlite3_finalize(s);
            c.exec((QByteArray("DROP TABLE ") + kGeneralImageTable).constData(), kRestoreFailed);
        }
        c.exec("PRAGMA journal_mode=DELETE", kRestoreFailed);
    }
    writeFile(generalOut, general, kRestoreFailed);
    if (!general.isEmpty()) {
        const Connection g(generalOut, SQLITE_OPEN_READWRITE, kNotABackup);
        if (g.column("PRAGMA integrity_check", kNotABackup) != QStringList{"ok"})
            throw UserError(kNotABackup, "integrity check of the schema General");
    }
}

// Leaves WAL mode, which SQLite allows only to the one connection of the
// file: a database another program holds open is refused here.
void takeAlone(const QString& file)
{
    if (!QFileInfo::exists(file))
        return;
    const Connection c(file, SQLITE_OPEN_READWRITE, kDatabaseInUse);
    QStringList mode;
    try {
        mode = c.column("PRAGMA journal_mode=DELETE", kDatabaseInUse);
    } catch (const UserError& e) {
        throw UserError(kDatabaseInUse, e.detail());
    }
    if (mode != QStringList{"delete"})
        throw UserError(kDatabaseInUse, "journal mode " + mode.join("").toStdString());
}

bool renameFile(const QString& from, const QString& to)
{
    return !QFileInfo::exists(from) || QFile::rename(from, to);
}

class SqliteBackupEngine : public BackupEngine {
public:
    void write(db::Database& db, const QString& file) const override
    {
        sqlite3* source = driverHandle(db.sql());
        createPrivate(file);
        // One read transaction over both schemas: the copy is one moment of
        // the database, whatever other connections write meanwhile.
        db::Transaction snapshot(db);
        {
            QSqlQuery q(db.sql());
            if (!q.exec("SELECT (SELECT COUNT(*) FROM main.sqlite_master) + (SELECT COUNT(*) FROM "
                        "General.sqlite_master)"))
                throw UserError(kBackupFailed, "cannot read the database");
            q.finish();
        }
        const Connection target(file, SQLITE_OPEN_READWRITE, kBackupFailed);
        sqlite3_backup* copy = sqlite3_backup_init(target.get(), "main", source, "main");
        if (!copy)
            throw UserError(kBackupFailed, sqlite3_errmsg(target.get()));
        const int rc = sqlite3_backup_step(copy, -1);
        sqlite3_backup_finish(copy);
        if (rc != SQLITE_DONE)
            throw UserError(kBackupFailed, sqlite3_errstr(rc));

        sqlite3_int64 size = 0;
        unsigned char* image = sqlite3_serialize(source, "General", &size, 0);
        const QByteArray general
            = image ? QByteArray(reinterpret_cast<const char*>(image), size) : QByteArray();
        sqlite3_free(image);
        target.exec("PRAGMA journal_mode=DELETE", kBackupFailed);
        target.exec(
            (QByteArray("CREATE TABLE ") + kGeneralImageTable + " (image BLOB)").constData(), kBackupFailed);
        sqlite3_stmt* insert = nullptr;
        const QByteArray sql = QByteArray("INSERT INTO ") + kGeneralImageTable + " (image) VALUES (?)";
        if (sqlite3_prepare_v2(target.get(), sql.constData(), -1, &insert, nullptr) != SQLITE_OK)
            throw UserError(kBackupFailed, sqlite3_errmsg(target.get()));
        sqlite3_bind_blob64(
            insert, 1, general.constData(), static_cast<sqlite3_uint64>(general.size()), SQLITE_TRANSIENT);
        const int stored = sqlite3_step(insert);
        sqlite3_finalize(insert);
        if (stored != SQLITE_DONE)
            throw UserError(kBackupFailed, sqlite3_errmsg(target.get()));
    }

    void check(const QString& file) const override
    {
        QTemporaryDir scratch;
        if (!scratch.isValid())
            throw UserError(kNotABackup, "no temporary folder");
        unpack(file, scratch.filePath("check.sqlite"), scratch.filePath("check.General.sqlite"));
    }

    void endOtherSessions(db::Database&) const override
    {
        // A file has no sessions to end; replace() refuses while another
        // program holds the file open.
    }

    void readOneMoment(db::Database&) const override
    {
        // A SQLite transaction reads one snapshot from its first read on.
    }

    void replace(const db::Endpoint& endpoint, const QString& file) const override
    {
        const QString main = QFileInfo(endpoint.dataSource).absoluteFilePath();
        if (endpoint.dataSource == ":memory:")
            throw UserError(kRestoreFailed, "an in-memory database cannot be restored");
        const QString general = db::SqliteDialect::generalFile(main);
        const QString tag = "." + QUuid::createUuid().toString(QUuid::Id128).left(8);
        const QString newMain = main + tag + ".restore";
        const QString newGeneral = general + tag + ".restore";
        const QString oldMain = main + tag + ".old";
        const QString oldGeneral = general + tag + ".old";
        auto cleanUp = [&] {
            QFile::remove(newMain);
            QFile::remove(newGeneral);
        };
        try {
            unpack(file, newMain, newGeneral);
            takeAlone(main);
            takeAlone(general);
        } catch (const UserError&) {
            cleanUp();
            throw;
        }
        // Each step is undone when a later one fails.
        bool movedMain = false, movedGeneral = false, placedMain = false;
        const bool done = (movedMain = renameFile(main, oldMain))
            && (movedGeneral = renameFile(general, oldGeneral)) && (placedMain = QFile::rename(newMain, main))
            && QFile::rename(newGeneral, general);
        if (!done) {
            if (placedMain)
                QFile::remove(main);
            if (movedGeneral)
                renameFile(oldGeneral, general);
            if (movedMain)
                renameFile(oldMain, main);
            cleanUp();
            throw UserError(kRestoreFailed, "the database files could not be replaced");
        }
        QFile::remove(oldMain);
        QFile::remove(oldGeneral);
    }
};

} // namespace

std::unique_ptr<BackupEngine> MakeSqliteBackupEngine()
{
    return std::make_unique<SqliteBackupEngine>();
}

} // namespace qelvan::backup
