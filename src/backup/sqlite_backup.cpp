/*
 * Writes SQLite backups and reads them back as rows for checking and restoring. write copies the
 * main database page by page inside one read transaction and stores a serialized image of the
 * attached schema General as a blob in an extra table of the same file. SqliteBackupRows opens a
 * backup immutable and read-only, with triggers, views, extensions and writes switched off, checks
 * its integrity, and opens the General image in memory. It then hands each of the program's tables
 * to LoadBackupRows through SqliteTableRows. replace fills a fresh database beside the live one,
 * takes the live files out of WAL mode, and renames the fresh ones over them, with RestoreFiles
 * deleting the fresh files unless they were placed.
 */
#include "backup/backup.h"
#include "backup/backup_engine.h"
#include "backup/backup_rows.h"

#include "core/pending_files.h"
#include "core/private_file.h"
#include "core/user_error.h"
#include "db/database.h"
#include "db/dialect.h"
#include "db/sqlite_dialect.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QUrl>

#include <sqlite3.h>

namespace qelvan::backup {

namespace {

// The attached schema General travels inside the backup as one image in this
// table, so that a backup is one file taken from one snapshot.
constexpr const char* kGeneralImageTable = "qelvan_backup_general";

// The Qt SQLite driver exposes its connection as a QVariant whose type name is "sqlite3*"; the
// name is checked before the cast, and a null pointer is refused too.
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

// An own connection, closed on leaving.
class Connection {
public:
    Connection(const QByteArray& name, int flags, const char* failure)
    {
        const int rc = sqlite3_open_v2(name.constData(), &db_, flags, nullptr);
        if (rc != SQLITE_OK) {
            // A failed open can still allocate a handle, and that handle carries the message;
            // otherwise the message comes from the result code. The handle is then closed, so
            // nothing leaks before the throw.
            const std::string detail = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            sqlite3_close(db_);
            db_ = nullptr;
            throw UserError(failure, detail);
        }
        // Waits up to 2000 ms on another connection's lock before a statement fails as busy.
        sqlite3_busy_timeout(db_, 2000);
    }
    Connection(const QString& file, int flags, const char* failure)
        : Connection(QFile::encodeName(file), flags, failure)
    {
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
    // The first column of every row; `text` is bound to ?1 when given.
    QStringList column(const char* sql, const char* failure, const QString& text = {}) const
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) {
            sqlite3_finalize(s);
            throw UserError(failure, sqlite3_errmsg(db_));
        }
        // SQLITE_STATIC is enough because `bound` outlives the statement, which is finalized
        // before return; a null `text` binds nothing, while an empty one binds "".
        const QByteArray bound = text.toUtf8();
        if (!text.isNull())
            sqlite3_bind_text(s, 1, bound.constData(), static_cast<int>(bound.size()), SQLITE_STATIC);
        QStringList values;
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        // Any end other than SQLITE_DONE, such as a corrupt page, throws after the statement has
        // been finalized.
        if (rc != SQLITE_DONE)
            throw UserError(failure, sqlite3_errmsg(db_));
        return values;
    }

private:
    sqlite3* db_ = nullptr;
};

// A backup file is read, never trusted: no trigger fires, no view is read,
// no function a schema names runs, nothing is written.
void distrust(const Connection& c)
{
    sqlite3* db = c.get();
    // Defensive mode together with an untrusted schema keeps functions with side effects out of
    // anything the file's schema names.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, static_cast<int*>(nullptr));
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, static_cast<int*>(nullptr));
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, static_cast<int*>(nullptr));
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, static_cast<int*>(nullptr));
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, static_cast<int*>(nullptr));
    // query_only refuses every write on this connection.
    c.exec("PRAGMA query_only = 1", kNotABackup);
}

void checkIntegrity(const Connection& c, const char* what)
{
    QStringList check;
    try {
        // A check that cannot even run counts as the single result "unreadable", so it fails the
        // same way a damaged file does.
        check = c.column("PRAGMA integrity_check", kNotABackup);
    } catch (const UserError&) {
        check = QStringList{"unreadable"};
    }
    // Only the exact one-row result "ok" passes; any list of problems is thrown, joined and cut to
    // 300 characters.
    if (check != QStringList{"ok"})
        throw UserError(
            kNotABackup, std::string(what) + " integrity check: " + check.join("; ").left(300).toStdString());
}

QString quoted(const QString& identifier)
{
    // For example, a"b becomes "a""b", so any name the file holds stays one identifier.
    return '"' + QString(identifier).replace('"', "\"\"") + '"';
}

// One table of the backup, read in its stored order.
class SqliteTableRows : public TableRows {
public:
    SqliteTableRows(const Connection& c, QString table, QStringList columns)
        : c_(c)
        , table_(std::move(table))
        , columns_(std::move(columns))
    {
    }
    ~SqliteTableRows() override { sqlite3_finalize(statement_); }

    const QStringList& columns() const override { return columns_; }

    // Builds a SELECT of the chosen columns by index: with columns [id, name, dept] and chosen {2,
    // 0} it reads "dept", "id". Any earlier statement is finalized first, so choose may be called
    // again.
    void choose(const std::vector<int>& chosen) override
    {
        QStringList names;
        for (int at : chosen)
            names << quoted(columns_.at(at));
        // NOT INDEXED: the table's own order, whatever indexes the file has.
        const QByteArray sql
            = ("SELECT " + names.join(", ") + " FROM main." + quoted(table_) + " NOT INDEXED").toUtf8();
        sqlite3_finalize(statement_);
        statement_ = nullptr;
        if (sqlite3_prepare_v2(c_.get(), sql.constData(), -1, &statement_, nullptr) != SQLITE_OK)
            throw UserError(kNotABackup, sqlite3_errmsg(c_.get()));
    }

    bool next() override
    {
        // Needs choose to have prepared the statement; any step error throws as kNotABackup.
        const int rc = sqlite3_step(statement_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw UserError(kNotABackup, sqlite3_errmsg(c_.get()));
    }

    // `at` is a position in the chosen list, which is also the result column; each value goes out
    // in the type it is stored with, and NULL goes out as null.
    void write(size_t at, db::RowWriter& out) const override
    {
        const int i = static_cast<int>(at);
        switch (sqlite3_column_type(statement_, i)) {
        case SQLITE_INTEGER:
            out.integer(sqlite3_column_int64(statement_, i));
            break;
        case SQLITE_FLOAT:
            out.real(sqlite3_column_double(statement_, i));
            break;
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, i));
            // The length is taken in bytes, so text holding NUL characters is kept whole.
            out.text(std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(statement_, i))));
            break;
        }
        case SQLITE_BLOB: {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(statement_, i));
            out.bytes(std::string_view(data, static_cast<size_t>(sqlite3_column_bytes(statement_, i))));
            break;
        }
        default:
            out.null();
        }
    }

private:
    const Connection& c_;
    QString table_;
    QStringList columns_;
    sqlite3_stmt* statement_ = nullptr;
};

// A backup file opened to be read: the main database, and the schema General
// from the image inside it.
class SqliteBackupRows : public BackupRows {
public:
    explicit SqliteBackupRows(const QString& file)
    {
        QFile in(file);
        // The 16 bytes include the terminating NUL of the SQLite header string, matching the first
        // 16 bytes of any SQLite database file.
        if (!in.open(QIODevice::ReadOnly) || in.read(16) != QByteArray("SQLite format 3", 16))
            throw UserError(kNotABackup, "not a SQLite file");
        in.close();
        // Immutable: read as it is, without its journal or another's locks.
        const QByteArray uri
            = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded).toUtf8()
            + "?immutable=1";
        // Opened through a URI, so the path is fully percent-encoded to keep characters like
        // spaces or '?' from being read as URI syntax.
        main_ = std::make_unique<Connection>(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, kNotABackup);
        distrust(*main_);
        // Checked before any table is read, so a damaged file fails here and not midway through a
        // restore.
        checkIntegrity(*main_, "main");
        // Without the image table general_ stays null, and forEachTable skips every table of
        // General.
        if (!isTable(*main_, kGeneralImageTable))
            return;
        {
            sqlite3_stmt* s = nullptr;
            const QByteArray sql
                = QByteArray("SELECT image FROM main.") + kGeneralImageTable + " NOT INDEXED";
            // Only the first row is read; a failed prepare, a missing row or a value that is not a
            // blob leaves image_ empty, which counts as having no General.
            if (sqlite3_prepare_v2(main_->get(), sql.constData(), -1, &s, nullptr) == SQLITE_OK
                && sqlite3_step(s) == SQLITE_ROW && sqlite3_column_type(s, 0) == SQLITE_BLOB)
                image_ = QByteArray(
                    static_cast<const char*>(sqlite3_column_blob(s, 0)), sqlite3_column_bytes(s, 0));
            sqlite3_finalize(s);
        }
        if (image_.isEmpty())
            return;
        if (!image_.startsWith(QByteArray("SQLite format 3", 16)))
            throw UserError(kNotABackup, "the schema General is not a SQLite image");
        general_ = std::make_unique<Connection>(
            QByteArray(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, kNotABackup);
        // Read in place from the image, which outlives the connection.
        if (sqlite3_deserialize(general_->get(), "main", reinterpret_cast<unsigned char*>(image_.data()),
                image_.size(), image_.size(), SQLITE_DESERIALIZE_READONLY)
            != SQLITE_OK)
            throw UserError(kNotABackup, sqlite3_errmsg(general_->get()));
        distrust(*general_);
        checkIntegrity(*general_, "General");
    }

    void forEachTable(const Visit& visit) override
    {
        for (const db::TableDef& table : db::SchemaTables()) {
            // Tables without a schema come from the main file; all others come from the General
            // image.
            const Connection* c = table.schema.isEmpty() ? main_.get() : general_.get();
            if (!c || !isTable(*c, table.name))
                continue;
            QStringList columns;
            // The bound name is a parameter, never spliced into SQL; names are lowered so they can
            // be matched against the program's definitions regardless of case.
            for (const QString& name :
                c->column("SELECT name FROM pragma_table_info(?1)", kNotABackup, table.name))
                columns << name.toLower();
            SqliteTableRows rows(*c, table.name, columns);
            visit(table, rows);
        }
    }

private:
    // A plain table of that name; a view, a virtual table or nothing is no table.
    static bool isTable(const Connection& c, const QString& name)
    {
        const QStringList sql
            = c.column("SELECT sql FROM main.sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
                kNotABackup, name);
        // Exactly one match is required; a view has type 'view', and a virtual table also has type
        // 'table', so the CREATE VIRTUAL test keeps it out.
        return sql.size() == 1 && !sql[0].trimmed().startsWith("CREATE VIRTUAL", Qt::CaseInsensitive);
    }

    // Members are destroyed in reverse order, so general_ closes before the buffer it reads from
    // goes.
    QByteArray image_; // before the connection that reads it, so it outlives it
    std::unique_ptr<Connection> main_;
    std::unique_ptr<Connection> general_;
};

// Leaves WAL mode, which SQLite allows only to the one connection of the
// file: a database another program holds open is refused here.
void takeAlone(const QString& file)
{
    // A file that does not exist yet has no other user to refuse.
    if (!QFileInfo::exists(file))
        return;
    const Connection c(file, SQLITE_OPEN_READWRITE, kDatabaseInUse);
    QStringList mode;
    try {
        // Leaving WAL needs this to be the file's only connection; any result other than "delete"
        // is taken as the file being in use.
        mode = c.column("PRAGMA journal_mode=DELETE", kDatabaseInUse);
    } catch (const UserError& e) {
        // A busy or locked error is reported as the database being in use, keeping SQLite's
        // message as the detail.
        throw UserError(kDatabaseInUse, e.detail());
    }
    if (mode != QStringList{"delete"})
        throw UserError(kDatabaseInUse, "journal mode " + mode.join("").toStdString());
}

// Removes the files of a restore that did not take place, with SQLite's
// journals beside them.
class RestoreFiles {
public:
    RestoreFiles(const QString& main, const QString& general)
        : main_(main)
        , general_(general)
        , mainNote_(main)
        , generalNote_(general)
    {
    }
    ~RestoreFiles()
    {
        // Once General has been renamed into place, nothing is deleted, so the new main file
        // survives for the next start to finish renaming.
        if (placed_)
            return;
        // The empty suffix removes the file itself; the others remove SQLite's journal, WAL and
        // shared-memory files beside it.
        for (const QString& f : {main_, general_})
            for (const char* suffix : {"", "-journal", "-wal", "-shm"})
                QFile::remove(f + suffix);
    }
    RestoreFiles(const RestoreFiles&) = delete;
    RestoreFiles& operator=(const RestoreFiles&) = delete;

    // Renames both over the database's files. From here a kill is finished
    // by the next start, which renames what is left.
    void placeAs(const QString& main, const QString& general)
    {
        // Both notes are completed before either rename, so an interruption at any point after
        // this leaves a record of what is still to be renamed.
        generalNote_.completeAs(general);
        mainNote_.completeAs(main);
        QString error;
        if (!RenameOver(general_, general, &error))
            throw UserError(
                kRestoreFailed, "the schema General could not be replaced: " + error.toStdString());
        placed_ = true;
        if (!RenameOver(main_, main, &error)) {
            // The fresh main file is kept, with its note, for the next start to rename.
            mainNote_.keep();
            throw UserError(kRestoreFailed,
                "the database could not be replaced (the next start completes it): " + error.toStdString());
        }
    }

private:
    QString main_;
    QString general_;
    PendingFileNote mainNote_;
    PendingFileNote generalNote_;
    bool placed_ = false;
};

class SqliteBackupEngine : public BackupEngine {
public:
    void write(db::Database& db, const QString& file) const override
    {
        // Taken first, so a connection that is not SQLite fails before the backup file is made.
        sqlite3* source = driverHandle(db.sql());
        {
            QFile f(file);
            // The file is created before SQLite opens it, so the copy lands in a file with the
            // owner-only access CreateOwnerOnly set.
            if (!CreateOwnerOnly(f))
                throw UserError(kBackupFailed, f.errorString().toStdString());
        }
        // One read transaction over both schemas: the copy is one moment of
        // the database, whatever other connections write meanwhile.
        db::Transaction snapshot(db);
        {
            QSqlQuery q(db.sql());
            // A read from both schemas starts the transaction's snapshot on main and General
            // alike, so both copies below come from the same moment.
            if (!q.exec("SELECT (SELECT COUNT(*) FROM main.sqlite_master) + (SELECT COUNT(*) FROM "
                        "General.sqlite_master)"))
                throw UserError(kBackupFailed, "cannot read the database");
            // Releases the statement; the transaction still holds the snapshot.
            q.finish();
        }
        const Connection target(file, SQLITE_OPEN_READWRITE, kBackupFailed);
        sqlite3_backup* copy = sqlite3_backup_init(target.get(), "main", source, "main");
        if (!copy)
            throw UserError(kBackupFailed, sqlite3_errmsg(target.get()));
        // -1 copies every page in one step, through the same connection and its snapshot.
        const int rc = sqlite3_backup_step(copy, -1);
        sqlite3_backup_finish(copy);
        if (rc != SQLITE_DONE)
            throw UserError(kBackupFailed, sqlite3_errstr(rc));

        sqlite3_int64 size = 0;
        // Flags 0 make SQLite return its own copy, which is freed right after being copied into
        // `general`; a null result stores an empty blob, which a reader treats as having no
        // General.
        unsigned char* image = sqlite3_serialize(source, "General", &size, 0);
        const QByteArray general
            = image ? QByteArray(reinterpret_cast<const char*>(image), size) : QByteArray();
        sqlite3_free(image);
        // Sets the rollback journal, so the backup's own writes leave a single file with no -wal
        // beside it.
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
        SqliteBackupRows rows(file);
        LoadBackupRows(rows, nullptr);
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
        // An in-memory database has no file to rename over.
        if (endpoint.dataSource == ":memory:")
            throw UserError(kRestoreFailed, "an in-memory database cannot be restored");
        const QString main = QFileInfo(endpoint.dataSource).absoluteFilePath();
        const QString general = db::SqliteDialect::generalFile(main);
        // A new database beside the old one, made from the program's own
        // schema and filled with the backup's rows; then renamed over it.
        db::Endpoint fresh = endpoint;
        fresh.dataSource = TemporaryNameBeside(main);
        // Unless placeAs succeeds, these fresh files and their journals are deleted when `files`
        // goes out of scope.
        RestoreFiles files(fresh.dataSource, db::SqliteDialect::generalFile(fresh.dataSource));
        {
            // A file that is not a readable backup throws here, before the fresh database is
            // opened.
            SqliteBackupRows rows(file);
            db::Database made = db::Database::open(fresh);
            // The fresh file has no other user, so the transaction is not given any time to wait
            // for a lock.
            db::Transaction tx(made, db::Transaction::WriteNow{std::chrono::milliseconds(0)});
            LoadBackupRows(rows, &made);
            tx.commit();
            // Run after the commit, so the file that is renamed stands alone, with no -wal beside
            // it.
            made.exec("PRAGMA journal_mode=DELETE");
        }
        // Checked only after the fresh copy is complete, so the live files are left alone until
        // the rename itself.
        takeAlone(main);
        takeAlone(general);
        files.placeAs(main, general);
    }
};

} // namespace

std::unique_ptr<BackupEngine> MakeSqliteBackupEngine()
{
    return std::make_unique<SqliteBackupEngine>();
}

} // namespace qelvan::backup
