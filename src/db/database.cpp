/*
 * Opens and owns one named Qt SQL connection per Database object. Engine specifics are left to the
 * Dialect: whether the database must be made, how the connection is configured and what runs after
 * opening. A unique connection name per object lets several connections exist side by side in Qt's
 * registry, and release() removes that name when the object is destroyed or assigned over.
 * Transaction keeps a depth count on its Database, so only the outermost transaction begins,
 * commits or rolls back; inner ones only change the count.
 */
#include "db/database.h"

#include "core/user_error.h"
#include "db/messages.h"
#include "db/schema_setup.h"
#include "db/work_lock.h"

#include <QAtomicInteger>
#include <QSqlError>
#include <QThread>

namespace qelvan::db {

namespace {

QString uniqueConnectionName()
{
    static QAtomicInteger<quint64> counter;
    // The thread id together with a counter shared by the whole process keeps each name distinct,
    // even when one thread opens several connections.
    return QString("qelvan-%1-%2")
        .arg(reinterpret_cast<quintptr>(QThread::currentThreadId()))
        .arg(counter.fetchAndAddRelaxed(1));
}

std::string errorText(const QSqlError& e)
{
    return e.text().toStdString();
}

} // namespace

bool IsBlank(const QVariant& value)
{
    // Example: a string of spaces is blank. The number zero is not, because it converts to "0".
    return value.isNull() || value.toString().trimmed().isEmpty();
}

Database::Database(Endpoint endpoint, std::unique_ptr<Dialect> dialect, QString name)
    : endpoint_(std::move(endpoint))
    , dialect_(std::move(dialect))
    , name_(std::move(name))
{
}

Database Database::open(const QString& connectionString, Schema schema)
{
    return open(Endpoint::parse(connectionString), schema);
}

Database Database::open(const Endpoint& endpoint, Schema schema)
{
    Database d(endpoint, Dialect::create(endpoint.engine), uniqueConnectionName());
    const Dialect& dialect = *d.dialect_;
    if (!QSqlDatabase::isDriverAvailable(dialect.driverName()))
        throw UserError(
            kConnectionFailed, "driver " + dialect.driverName().toStdString() + " is not installed");

    // For SQLite the file is made before connecting, and a true result records that this open
    // created it.
    bool created = endpoint.engine == Engine::SQLite && dialect.ensureDatabaseExists(endpoint);
    d.db_ = QSqlDatabase::addDatabase(dialect.driverName(), d.name_);
    dialect.configure(d.db_, endpoint);
    if (!d.db_.open()) {
        const std::string first = errorText(d.db_.lastError());
        // A server that answers but lacks the database: make it.
        if (endpoint.engine == Engine::PostgreSQL && dialect.ensureDatabaseExists(endpoint))
            created = true;
        else
            throw UserError(kConnectionFailed, first);
        if (!d.db_.open())
            throw UserError(kConnectionFailed, errorText(d.db_.lastError()));
    }
    dialect.afterOpen(d.db_, endpoint);
    // With CreateWhenMissing, an existing database that is still empty also gets the schema, not
    // only one this call just made.
    if (schema == Schema::CreateWhenMissing && (created || IsEmptyDatabase(d))) {
        UpgradeSchema(d);
        d.created_ = true;
    }
    return d;
}

Database Database::openAnother() const
{
    Database d(endpoint_, Dialect::create(endpoint_.engine), uniqueConnectionName());
    // Unlike open(), nothing is created here and no schema is set up; a failed open throws at
    // once.
    d.db_ = QSqlDatabase::addDatabase(d.dialect_->driverName(), d.name_);
    d.dialect_->configure(d.db_, endpoint_);
    if (!d.db_.open())
        throw UserError(kConnectionFailed, errorText(d.db_.lastError()));
    d.dialect_->afterOpen(d.db_, endpoint_);
    return d;
}

Database::Database(Database&& other) noexcept
    : endpoint_(std::move(other.endpoint_))
    , dialect_(std::move(other.dialect_))
    , name_(std::move(other.name_))
    , db_(std::move(other.db_))
    , created_(other.created_)
    , transactionDepth_(other.transactionDepth_)
{
    // Clearing the name makes release() in the moved-from object do nothing, so the connection is
    // removed only once.
    other.name_.clear();
    other.db_ = QSqlDatabase();
}

Database& Database::operator=(Database&& other) noexcept
{
    if (this != &other) {
        // The connection this object held is closed and removed before it takes over the other
        // one's.
        release();
        endpoint_ = std::move(other.endpoint_);
        dialect_ = std::move(other.dialect_);
        name_ = std::move(other.name_);
        db_ = std::move(other.db_);
        created_ = other.created_;
        other.name_.clear();
        other.db_ = QSqlDatabase();
    }
    return *this;
}

Database::~Database()
{
    release();
}

void Database::release()
{
    if (name_.isEmpty())
        return;
    db_.close();
    // The handle is dropped before removeDatabase(), because Qt removes a connection cleanly only
    // when no QSqlDatabase still refers to it.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
    name_.clear();
}

void Database::exec(const QString& statement)
{
    QSqlQuery q(db_);
    if (!q.exec(statement))
        throw UserError(kStatementFailed, errorText(q.lastError()));
}

QSqlQuery Database::prepare(const QString& statement)
{
    QSqlQuery q(db_);
    // Results are read once, in order: no row cache.
    q.setForwardOnly(true);
    if (!q.prepare(statement))
        throw UserError(kStatementFailed, errorText(q.lastError()));
    return q;
}

void Database::run(QSqlQuery& query)
{
    if (!query.exec())
        throw UserError(kStatementFailed, errorText(query.lastError()));
}

Transaction::Transaction(Database& db)
    : db_(db)
    , outermost_(db.transactionDepth_ == 0)
{
    // Only the outermost transaction begins one on the connection; an inner one only raises the
    // depth.
    if (outermost_ && !db_.sql().transaction())
        throw UserError(kStatementFailed, errorText(db_.sql().lastError()));
    // The depth rises only after a successful begin. A constructor that throws runs no destructor,
    // so nothing would lower it again.
    ++db_.transactionDepth_;
    open_ = true;
}

Transaction::Transaction(Database& db, WriteNow writeNow)
    : db_(db)
    , outermost_(db.transactionDepth_ == 0)
{
    // The dialect begins the transaction itself, and a false result is read as another writer
    // holding the lock past the wait. Example: a wait of 5000 ms puts "waited 5000 ms" in the
    // detail.
    if (outermost_ && !db_.dialect().beginTransaction(db_.sql(), true, writeNow.waitForWriter))
        throw UserError(kWorkInProgress,
            QString("another connection kept the write lock (waited %1 ms)")
                .arg(writeNow.waitForWriter.count())
                .toStdString());
    ++db_.transactionDepth_;
    open_ = true;
}

Transaction::~Transaction()
{
    if (!open_)
        return;
    --db_.transactionDepth_;
    // An inner transaction left uncommitted rolls nothing back; the outer one alone decides.
    if (outermost_)
        db_.sql().rollback();
}

void Transaction::commit()
{
    // When the commit fails the transaction stays open, so the destructor still lowers the depth
    // and rolls back.
    if (outermost_ && !db_.sql().commit())
        throw UserError(kStatementFailed, errorText(db_.sql().lastError()));
    --db_.transactionDepth_;
    open_ = false;
}

} // namespace qelvan::db
