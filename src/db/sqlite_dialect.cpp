#include "db/sqlite_dialect.h"

#include "core/user_error.h"
#include "db/messages.h"
#include "db/native_value.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>

#include <sqlite3.h>

namespace qelvan::db {

namespace {

// How long a statement waits for another connection's write lock.
constexpr qint64 kBusyTimeoutMs = 10000;

bool isMemory(const QString& file)
{
    return file == ":memory:";
}

bool isBusy(const QSqlError& error)
{
    // SQLITE_BUSY, or its extended form for a transaction whose snapshot is old.
    return error.nativeErrorCode() == "5" || error.nativeErrorCode() == "517";
}

// The database holds personal data: a new file is its owner's alone. SQLite
// gives the journal and WAL files beside it the same permissions. A file that
// cannot be made here is left for the open to report.
void createPrivateFile(const QString& file)
{
    if (isMemory(file) || QFileInfo::exists(file))
        return;
    QFile f(file);
    // NewOnly: a file that another process made meanwhile stays as it is.
    if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        f.close();
}

struct ColumnInfo {
    QString name;
    QString type;
    bool primaryKey = false;
};

std::vector<ColumnInfo> tableInfo(QSqlDatabase& db, const TableDef& table)
{
    const QString schema = table.schema.isEmpty() ? "main" : table.schema;
    // Names come from the schema definition, never from input.
    QSqlQuery q(db);
    std::vector<ColumnInfo> columns;
    if (!q.exec(QString("PRAGMA %1.table_info(%2)").arg(schema, table.name)))
        throw UserError("خطا در خواندن ساختار بانک اطلاعاتي", q.lastError().text().toStdString());
    while (q.next())
        columns.push_back({q.value(1).toString(), q.value(2).toString(), q.value(5).toInt() > 0});
    return columns;
}

} // namespace

QString SqliteDialect::generalFile(const QString& mainFile)
{
    if (isMemory(mainFile))
        return mainFile;
    const QFileInfo info(mainFile);
    return info.dir().filePath(info.completeBaseName() + ".General." + info.suffix());
}

void SqliteDialect::configure(QSqlDatabase& db, const Endpoint& endpoint) const
{
    if (!isMemory(endpoint.dataSource))
        QDir().mkpath(QFileInfo(endpoint.dataSource).absolutePath());
    createPrivateFile(endpoint.dataSource);
    db.setDatabaseName(endpoint.dataSource);
    db.setConnectOptions(QString("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
}

void SqliteDialect::afterOpen(QSqlDatabase& db, const Endpoint& endpoint) const
{
    QSqlQuery q(db);
    auto run = [&q](const QString& sql) {
        if (!q.exec(sql))
            throw UserError(kConnectionFailed, q.lastError().text().toStdString());
    };
    // WAL lets the windows read while a worker writes. Turning a new file to
    // WAL upgrades a read lock to a write lock, which SQLite refuses at once
    // rather than wait when another connection opens the same new file: try
    // again for as long as a statement would wait.
    if (!isMemory(endpoint.dataSource)) {
        QElapsedTimer waited;
        waited.start();
        while (!q.exec("PRAGMA journal_mode=WAL")) {
            if (!isBusy(q.lastError()) || waited.elapsed() > kBusyTimeoutMs)
                throw UserError(kConnectionFailed, q.lastError().text().toStdString());
            QThread::msleep(20);
        }
    }
    run("PRAGMA synchronous=NORMAL");
    // A month of results is a few hundred megabytes of pages: keep them in memory.
    run("PRAGMA cache_size=-131072");
    run("PRAGMA temp_store=MEMORY");
    const QString general = generalFile(endpoint.dataSource);
    createPrivateFile(general);
    q.prepare("ATTACH DATABASE ? AS General");
    q.addBindValue(general);
    if (!q.exec())
        throw UserError(kConnectionFailed, q.lastError().text().toStdString());
}

bool SqliteDialect::ensureDatabaseExists(const Endpoint& endpoint) const
{
    // Opening creates the file; report whether it is new.
    return isMemory(endpoint.dataSource) || !QFileInfo::exists(endpoint.dataSource)
        || QFileInfo(endpoint.dataSource).size() == 0;
}

QString SqliteDialect::columnType(const ColumnDef& c) const
{
    switch (c.type) {
    case ColumnType::Int:
    case ColumnType::BigInt:
    case ColumnType::SmallInt:
    case ColumnType::TinyInt:
    case ColumnType::Bit:
        return "INTEGER";
    case ColumnType::Float:
    case ColumnType::DateTime:
        return "REAL";
    case ColumnType::Money:
        return "NUMERIC";
    case ColumnType::VarChar:
        return QString("VARCHAR(%1)").arg(c.length);
    case ColumnType::NVarChar:
        return QString("NVARCHAR(%1)").arg(c.length);
    case ColumnType::Char:
        return QString("CHAR(%1)").arg(c.length);
    case ColumnType::Text:
        return "TEXT";
    case ColumnType::Image:
        return "BLOB";
    }
    return "TEXT";
}

QString SqliteDialect::columnDefinition(const TableDef& table, const ColumnDef& column) const
{
    // An identity is the rowid alias; never reused, like the server's identity.
    if (column.identity)
        return column.name + " INTEGER PRIMARY KEY AUTOINCREMENT";
    return Dialect::columnDefinition(table, column);
}

QStringList SqliteDialect::createTable(const TableDef& table) const
{
    QStringList parts;
    for (const ColumnDef& c : table.columns)
        parts << columnDefinition(table, c);
    const ColumnDef* id = table.identityColumn();
    // The identity already is the key; another key becomes a unique constraint.
    if (!table.primaryKey.isEmpty() && !(id && table.primaryKey == QStringList{id->name}))
        parts << QString("CONSTRAINT PK_%1 %2 (%3)")
                     .arg(table.name, id ? "UNIQUE" : "PRIMARY KEY", table.primaryKey.join(", "));
    QStringList statements;
    statements << "CREATE TABLE " + table.qualifiedName() + " (" + parts.join(", ") + ")";
    for (const IndexDef& index : table.indexes) {
        const QString schema = table.schema.isEmpty() ? QString() : table.schema + ".";
        statements << QString("CREATE %1INDEX IF NOT EXISTS %2%3 ON %4 (%5)")
                          .arg(index.unique ? "UNIQUE " : "", schema, index.name, table.name,
                              index.columns.join(", "));
    }
    return statements;
}

QString SqliteDialect::createSchema(const QString& schema) const
{
    Q_UNUSED(schema);
    return {}; // attached at every open
}

QStringList SqliteDialect::existingColumns(QSqlDatabase& db, const TableDef& table) const
{
    QStringList names;
    for (const ColumnInfo& c : tableInfo(db, table))
        names << c.name.toLower();
    return names;
}

bool SqliteDialect::isIdentityColumn(QSqlDatabase& db, const TableDef& table, const QString& column) const
{
    int keys = 0;
    bool match = false;
    for (const ColumnInfo& c : tableInfo(db, table)) {
        if (!c.primaryKey)
            continue;
        ++keys;
        match = c.name.compare(column, Qt::CaseInsensitive) == 0
            && c.type.compare("INTEGER", Qt::CaseInsensitive) == 0;
    }
    return keys == 1 && match;
}

QStringList SqliteDialect::addIdentityColumn(QSqlDatabase& db, const TableDef& table) const
{
    // SQLite cannot add a key column in place: build the table anew, copy the
    // rows in their order (which numbers them) and keep unknown columns.
    const ColumnDef* id = table.identityColumn();
    const std::vector<ColumnInfo> existing = tableInfo(db, table);
    TableDef rebuilt = table;
    rebuilt.name = table.name + "__rebuild";
    rebuilt.indexes.clear();
    QStringList copied;
    for (const ColumnInfo& c : existing) {
        if (id && c.name.compare(id->name, Qt::CaseInsensitive) == 0)
            continue;
        if (!table.column(c.name))
            rebuilt.columns.push_back(ColumnDef{c.name, ColumnType::Text, 0, false, false, {}, {}});
        copied << c.name;
    }
    QStringList statements = createTable(rebuilt);
    // Unknown columns keep the declared type they had.
    for (const ColumnInfo& c : existing)
        if (!table.column(c.name))
            statements[0].replace(c.name + " TEXT", c.name + " " + (c.type.isEmpty() ? "TEXT" : c.type));
    statements << QString("INSERT INTO %1 (%2) SELECT %2 FROM %3 ORDER BY rowid")
                      .arg(rebuilt.qualifiedName(), copied.join(", "), table.qualifiedName());
    statements << "DROP TABLE " + table.qualifiedName();
    statements << QString("ALTER TABLE %1 RENAME TO %2").arg(rebuilt.qualifiedName(), table.name);
    // A unique index is left to the upgrade, which first removes the repeats
    // it would refuse; that needs the identity this rebuild adds.
    for (const IndexDef& index : table.indexes)
        if (!index.unique)
            statements << createIndex(table, index);
    return statements;
}

QStringList SqliteDialect::resetIdentity(const TableDef& table) const
{
    Q_UNUSED(table);
    return {}; // AUTOINCREMENT follows explicit values by itself
}

std::vector<int64_t> SqliteDialect::takeIdentities(
    QSqlDatabase& db, const TableDef& table, int64_t count) const
{
    const ColumnDef* id = table.identityColumn();
    if (!id)
        throw UserError(kStatementFailed, "no identity: " + table.qualifiedName().toStdString());
    // AUTOINCREMENT gives one past the highest key the table ever had, which
    // sqlite_sequence keeps (a table made before it may have no row there).
    // The schema name comes from the schema definition, never from input.
    const QString schema = table.schema.isEmpty() ? QString("main") : table.schema;
    QSqlQuery q(db);
    const bool sequences
        = q.exec(QString("SELECT 1 FROM %1.sqlite_master WHERE name = 'sqlite_sequence'").arg(schema))
        && q.next();
    const QString sql = sequences
        ? QString("SELECT MAX(n) FROM (SELECT MAX(%1) AS n FROM %2 UNION ALL SELECT seq FROM "
                  "%3.sqlite_sequence WHERE name = ? COLLATE NOCASE)")
              .arg(id->name, table.qualifiedName(), schema)
        : QString("SELECT MAX(%1) FROM %2").arg(id->name, table.qualifiedName());
    if (!q.prepare(sql))
        throw UserError(kStatementFailed, q.lastError().text().toStdString());
    if (sequences)
        q.addBindValue(table.name);
    if (!q.exec() || !q.next())
        throw UserError(kStatementFailed, q.lastError().text().toStdString());
    const int64_t last = q.value(0).toLongLong();
    std::vector<int64_t> ids(static_cast<size_t>(std::max<int64_t>(count, 0)));
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = last + 1 + static_cast<int64_t>(i);
    return ids;
}

bool SqliteDialect::indexExists(QSqlDatabase& db, const TableDef& table, const QString& index) const
{
    // The schema name comes from the schema definition, never from input.
    QSqlQuery q(db);
    q.prepare(QString("SELECT 1 FROM %1.sqlite_master WHERE type = 'index' AND name = ? COLLATE NOCASE")
                  .arg(table.schema.isEmpty() ? "main" : table.schema));
    q.addBindValue(index);
    if (!q.exec())
        throw UserError("خطا در خواندن ساختار بانک اطلاعاتي", q.lastError().text().toStdString());
    return q.next();
}

namespace {

sqlite3* handleOf(QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

void setBusyTimeout(QSqlQuery& q, qint64 ms)
{
    // Pragmas take no parameters; the number is the program's own.
    if (!q.exec(QString("PRAGMA busy_timeout = %1").arg(std::max<qint64>(ms, 0))))
        throw UserError(kStatementFailed, q.lastError().text().toStdString());
}

} // namespace

bool SqliteDialect::beginTransaction(QSqlDatabase& db, bool writeNow, std::chrono::milliseconds wait) const
{
    if (!writeNow)
        return Dialect::beginTransaction(db, false, wait);
    // BEGIN IMMEDIATE takes the write lock at once, waiting for the holder up
    // to the busy timeout. The driver's commit and rollback are plain COMMIT
    // and ROLLBACK, so they end this transaction too.
    QSqlQuery q(db);
    setBusyTimeout(q, wait.count());
    const bool begun = q.exec("BEGIN IMMEDIATE");
    const QSqlError error = q.lastError();
    setBusyTimeout(q, kBusyTimeoutMs);
    if (begun)
        return true;
    if (isBusy(error))
        return false;
    throw UserError(kStatementFailed, error.text().toStdString());
}

bool SqliteDialect::takeWorkLock(
    QSqlDatabase& db, qint64 key, const QString& table, std::chrono::milliseconds wait) const
{
    Q_UNUSED(key); // one writer at a time: the write lock serves every kind
    // A transaction begun to write already holds the lock.
    if (sqlite3* handle = handleOf(db); handle && sqlite3_txn_state(handle, "main") == SQLITE_TXN_WRITE)
        return true;
    QSqlQuery q(db);
    // Pragmas take no parameters; the number is the program's own.
    setBusyTimeout(q, wait.count());
    // A write that changes nothing takes the write lock now, as BEGIN
    // IMMEDIATE would, waiting for the holder up to the busy timeout. SQLite
    // waits only while the transaction has read nothing yet; one that has
    // read is refused at once when another connection writes.
    const bool taken = q.exec(QString("DELETE FROM %1 WHERE 0").arg(table));
    const QSqlError error = q.lastError();
    setBusyTimeout(q, kBusyTimeoutMs);
    if (taken)
        return true;
    if (isBusy(error))
        return false;
    throw UserError(kStatementFailed, error.text().toStdString());
}

QString SqliteDialect::minutesOf(const QString& column) const
{
    // Whole minutes, as the server's minute difference counts them.
    return QString("CAST(COALESCE(%1, 0) * 1440 + 0.000001 AS INTEGER)").arg(column);
}

namespace {

sqlite3_stmt* prepareOn(sqlite3* connection, const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection, text.constData(), static_cast<int>(text.size()), &statement, nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(statement);
        throw UserError(kStatementFailed, sqlite3_errmsg(connection));
    }
    return statement;
}

// One prepared single-row insert, reused for every row: bind, step, reset.
class SqliteRowWriter : public RowWriter {
public:
    SqliteRowWriter(sqlite3* handle, sqlite3_stmt* statement)
        : handle_(handle)
        , statement_(statement)
    {
    }
    ~SqliteRowWriter() override { sqlite3_finalize(statement_); }

    void null() override { sqlite3_bind_null(statement_, ++at_); }
    void integer(int64_t value) override { sqlite3_bind_int64(statement_, ++at_, value); }
    void real(double value) override { sqlite3_bind_double(statement_, ++at_, value); }
    void text(std::string_view utf8) override
    {
        sqlite3_bind_text64(statement_, ++at_, utf8.data(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    void bytes(std::string_view data) override
    {
        sqlite3_bind_blob64(statement_, ++at_, data.data(), data.size(), SQLITE_TRANSIENT);
    }
    void dateTime(double days) override { real(days); }

    void endRow() override
    {
        at_ = 0;
        const int rc = sqlite3_step(statement_);
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
        const int64_t row = rows_++;
        if (rc == SQLITE_DONE) {
            ++written_;
            return;
        }
        // A failed single-row insert undoes only itself, so a refused row can
        // be reported and the others kept.
        if (!onFailure_)
            throw UserError(kStatementFailed, sqlite3_errmsg(handle_));
        onFailure_(row, QString::fromUtf8(sqlite3_errmsg(handle_)));
    }

protected:
    void timestamp(const QDateTime& value) override { RowWriter::text(value.toString(Qt::ISODateWithMs)); }

private:
    sqlite3* handle_;
    sqlite3_stmt* statement_;
    int at_ = 0;
    int64_t rows_ = 0;
};

class SqliteRowReader : public RowReader {
public:
    SqliteRowReader(sqlite3* handle, sqlite3_stmt* statement)
        : handle_(handle)
        , statement_(statement)
    {
    }
    ~SqliteRowReader() override { sqlite3_finalize(statement_); }

    bool next() override
    {
        if (done_)
            return false;
        const int rc = sqlite3_step(statement_);
        if (rc == SQLITE_ROW)
            return true;
        done_ = true;
        if (rc != SQLITE_DONE)
            throw UserError(kStatementFailed, sqlite3_errmsg(handle_));
        return false;
    }
    bool isNull(int column) const override { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
    int64_t integer(int column) const override
    {
        // A REAL (a date-time value in an integer's place) truncates, as toInt() does.
        return sqlite3_column_int64(statement_, column);
    }
    double real(int column) const override { return sqlite3_column_double(statement_, column); }
    std::string_view text(int column) const override
    {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        if (!data)
            return {};
        return std::string_view(data, static_cast<size_t>(sqlite3_column_bytes(statement_, column)));
    }
    double dateTime(int column) const override { return real(column); }

private:
    sqlite3* handle_;
    sqlite3_stmt* statement_;
    bool done_ = false;
};

void bindParameter(sqlite3* handle, sqlite3_stmt* statement, int at, const QVariant& v)
{
    int rc = SQLITE_OK;
    switch (KindOf(v)) {
    case ValueKind::Null:
        rc = sqlite3_bind_null(statement, at);
        break;
    case ValueKind::Integer:
        rc = sqlite3_bind_int64(statement, at, v.toLongLong());
        break;
    case ValueKind::Real:
        rc = sqlite3_bind_double(statement, at, v.toDouble());
        break;
    case ValueKind::Bytes: {
        const QByteArray data = v.toByteArray();
        rc = sqlite3_bind_blob64(
            statement, at, data.constData(), static_cast<sqlite3_uint64>(data.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QString text = KindOf(v) == ValueKind::DateTime ? v.toDateTime().toString(Qt::ISODateWithMs)
            : KindOf(v) == ValueKind::Time                    ? v.toTime().toString(u"hh:mm:ss.zzz")
                                                              : v.toString();
        const QByteArray utf8 = text.toUtf8();
        rc = sqlite3_bind_text64(statement, at, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
            SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
    if (rc != SQLITE_OK)
        throw UserError(kStatementFailed, sqlite3_errmsg(handle));
}

} // namespace

std::unique_ptr<RowWriter> SqliteDialect::rowWriter(
    QSqlDatabase& db, const QString& table, const QStringList& columns) const
{
    sqlite3* connection = handleOf(db);
    if (!connection)
        return nullptr;
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << "?";
    sqlite3_stmt* statement = prepareOn(connection,
        "INSERT INTO " + table + " (" + columns.join(", ") + ") VALUES (" + marks.join(", ") + ")");
    return std::make_unique<SqliteRowWriter>(connection, statement);
}

std::unique_ptr<RowReader> SqliteDialect::rowReader(
    QSqlDatabase& db, const QString& sql, const QVariantList& params) const
{
    sqlite3* connection = handleOf(db);
    if (!connection)
        return Dialect::rowReader(db, sql, params);
    sqlite3_stmt* statement = prepareOn(connection, sql);
    auto reader = std::make_unique<SqliteRowReader>(connection, statement);
    for (qsizetype i = 0; i < params.size(); ++i)
        bindParameter(connection, statement, static_cast<int>(i) + 1, params[i]);
    return reader;
}

} // namespace qelvan::db
