#pragma once

#include "db/dialect.h"
#include "db/endpoint.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <chrono>
#include <memory>

namespace qelvan::db {

// NULL or only blanks: an empty date or name column.
bool IsBlank(const QVariant& value);

// One open connection, usable only in the thread that opened it. Opening a
// database that does not exist creates it with its whole schema.
class Database {
public:
    // AsIs leaves an existing database without the program's tables empty
    // (for the upgrade of hand-made or older databases).
    enum class Schema { CreateWhenMissing, AsIs };

    static Database open(const Endpoint& endpoint, Schema schema = Schema::CreateWhenMissing);
    static Database open(const QString& connectionString, Schema schema = Schema::CreateWhenMissing);

    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // A second connection to the same database, for the calling thread.
    Database openAnother() const;

    QSqlDatabase& sql() { return db_; }
    const Dialect& dialect() const { return *dialect_; }
    const Endpoint& endpoint() const { return endpoint_; }
    // True when this open made the database.
    bool wasCreated() const { return created_; }
    // True while a Transaction is open on this connection.
    bool inTransaction() const { return transactionDepth_ > 0; }

    // Runs one statement; throws UserError with the driver's text on failure.
    void exec(const QString& statement);
    // A prepared statement; throws on a statement the engine refuses.
    QSqlQuery prepare(const QString& statement);
    // Executes a prepared statement; throws on failure.
    static void run(QSqlQuery& query);

    QVariant dateTimeParam(double days) const { return dialect_->dateTimeParam(days); }
    double dateTimeValue(const QVariant& value) const { return dialect_->dateTimeValue(value); }

private:
    Database(Endpoint endpoint, std::unique_ptr<Dialect> dialect, QString name);
    void release();

    Endpoint endpoint_;
    std::unique_ptr<Dialect> dialect_;
    QString name_;
    QSqlDatabase db_;
    bool created_ = false;
    int transactionDepth_ = 0;
    friend class Transaction;
};

// Rolls back unless committed. Transactions nest: an inner one joins the
// outer, which alone commits or rolls back.
class Transaction {
public:
    explicit Transaction(Database& db);
    // A transaction that may write from its first statement: on SQLite it
    // takes the database's one write lock at once, so that what it checks
    // before writing (that a table is empty, that a table exists) stays true
    // until it commits. Another writer is waited for up to `waitForWriter`;
    // then UserError(kWorkInProgress). As an inner transaction it joins the
    // outer one as it is.
    struct WriteNow {
        std::chrono::milliseconds waitForWriter;
    };
    Transaction(Database& db, WriteNow writeNow);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    void commit();

private:
    Database& db_;
    bool open_ = false;
    bool outermost_ = false;
};

} // namespace qelvan::db
