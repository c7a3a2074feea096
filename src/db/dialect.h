#pragma once

#include "db/endpoint.h"
#include "db/schema.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace qelvan::db {

// Writes rows through the engine's own interface, each value in its native
// type: for the bulk writers, where Qt's binding costs more than the engine's
// work. A row's values go in column order, then endRow(). The engine may hold
// rows until flush(); the caller owns the transaction.
class RowWriter {
public:
    using Failure = std::function<void(int64_t row, const QString& error)>;
    virtual ~RowWriter() = default;

    virtual void null() = 0;
    virtual void integer(int64_t value) = 0;
    virtual void real(double value) = 0;
    virtual void text(std::string_view utf8) = 0;
    void text(const QString& value);
    virtual void bytes(std::string_view data) = 0;
    // A date-time column's value: days since 1899-12-30.
    virtual void dateTime(double days) = 0;
    // Ends the row. Throws UserError when the engine refuses a row and no
    // failure handler is set.
    virtual void endRow() = 0;
    // Writes the rows held so far.
    virtual void flush() { }

    // One value per column, as Qt's drivers would bind them (a null variant,
    // or a null string, byte array or date inside one, is NULL); ends the row.
    void write(const QVariant* values, qsizetype count);

    // With a handler, a row the engine refuses is reported by its index
    // (counting from 0 over all rows ended) and the others are written.
    void setRowFailureHandler(Failure handler) { onFailure_ = std::move(handler); }
    int64_t written() const { return written_; }

protected:
    // A QDateTime as the engine's Qt driver stores it.
    virtual void timestamp(const QDateTime& value) = 0;

    Failure onFailure_;
    int64_t written_ = 0;
};

// Reads the rows of one statement through the engine's own interface, values
// in their native types, without a row cache. No other statement may run on
// the connection until the reader is done or destroyed.
class RowReader {
public:
    virtual ~RowReader() = default;
    // The next row; false after the last. Throws UserError.
    virtual bool next() = 0;
    virtual bool isNull(int column) const = 0;
    // NULL reads as 0, 0.0 and an empty text.
    virtual int64_t integer(int column) const = 0;
    virtual double real(int column) const = 0;
    // UTF-8, valid until the next call of next().
    virtual std::string_view text(int column) const = 0;
    std::string string(int column) const { return std::string(text(column)); }
    QString qstring(int column) const;
    // A date-time column: days since 1899-12-30; NULL is 0.
    virtual double dateTime(int column) const = 0;
};

// Everything that differs between the engines. No other code branches on the
// engine.
class Dialect {
public:
    virtual ~Dialect() = default;

    virtual Engine engine() const = 0;
    virtual QString driverName() const = 0;

    // Sets up a QSqlDatabase for the endpoint (name, host, options); not opened.
    virtual void configure(QSqlDatabase& db, const Endpoint& endpoint) const = 0;
    // Runs once after a connection opens (pragmas, attached schemas).
    virtual void afterOpen(QSqlDatabase& db, const Endpoint& endpoint) const = 0;
    // Creates an empty database when it does not exist; returns true when it
    // created one. Throws UserError with the creation message on failure.
    virtual bool ensureDatabaseExists(const Endpoint& endpoint) const = 0;

    // DDL.
    virtual QString columnType(const ColumnDef& column) const = 0;
    virtual QString columnDefinition(const TableDef& table, const ColumnDef& column) const;
    virtual QStringList createTable(const TableDef& table) const;
    // "Table(Column)" of a foreign key, qualified as the engine needs.
    virtual QString referenceTarget(const TableDef& table, const QString& reference) const;
    QString createIndex(const TableDef& table, const IndexDef& index) const;
    virtual QString createSchema(const QString& schema) const = 0;

    // Metadata: lower-case column names of an existing table; empty when the
    // table does not exist.
    virtual QStringList existingColumns(QSqlDatabase& db, const TableDef& table) const = 0;
    // True when the column is filled by the engine (identity).
    virtual bool isIdentityColumn(QSqlDatabase& db, const TableDef& table, const QString& column) const = 0;
    // Statements that give an existing table its identity key column (the
    // table's definition), numbering the rows that are there.
    virtual QStringList addIdentityColumn(QSqlDatabase& db, const TableDef& table) const = 0;
    // After rows were inserted with explicit identity values.
    virtual QStringList resetIdentity(const TableDef& table) const = 0;
    // The identity values the next `count` inserts into the table would get,
    // in order, for a bulk write that gives them explicitly in the open
    // transaction (on SQLite one that holds the right to write, so that no
    // other insert takes them first). A server hands them out at once.
    virtual std::vector<int64_t> takeIdentities(
        QSqlDatabase& db, const TableDef& table, int64_t count) const = 0;
    // Indexes by name, in the table's schema.
    // Statements that give an existing text column its defined length, when
    // the engine enforces a shorter one; none otherwise.
    virtual QStringList widenColumn(QSqlDatabase& db, const TableDef& table, const ColumnDef& column) const
    {
        (void)db;
        (void)table;
        (void)column;
        return {};
    }
    virtual bool indexExists(QSqlDatabase& db, const TableDef& table, const QString& index) const = 0;
    QString dropIndex(const TableDef& table, const QString& index) const;
    // Drops the table with whatever hangs on it (triggers, indexes, rules,
    // views that read it).
    virtual QString dropTable(const TableDef& table) const;

    // Begins a transaction on the connection. With `writeNow`, one that holds
    // the right to write from its first statement: what it reads before it
    // writes cannot change under it. Waits for another writer up to `wait`;
    // false when it stayed busy. Throws UserError on any other failure.
    virtual bool beginTransaction(QSqlDatabase& db, bool writeNow, std::chrono::milliseconds wait) const;

    // The lock behind TakeWorkLock (work_lock.h), taken for the open
    // transaction: `key` names the kind of run, `table` is the table that
    // run writes. Waits up to `wait`; false when it stayed taken.
    virtual bool takeWorkLock(
        QSqlDatabase& db, qint64 key, const QString& table, std::chrono::milliseconds wait) const = 0;

    // Date-time values (days since 1899-12-30) in and out of parameters and
    // result columns.
    virtual QVariant dateTimeParam(double days) const = 0;
    virtual double dateTimeValue(const QVariant& value) const = 0;
    // SQL expression for whole minutes of a duration column.
    virtual QString minutesOf(const QString& column) const = 0;

    // A native writer of rows into the table on this connection, inside its
    // open transaction; nullptr where the engine has none.
    virtual std::unique_ptr<RowWriter> rowWriter(
        QSqlDatabase& db, const QString& table, const QStringList& columns) const;
    // Runs a SELECT with "?" parameters (values as for a QSqlQuery: date-time
    // ones from dateTimeParam) and reads its rows natively where the engine
    // allows, else through Qt. Throws UserError.
    virtual std::unique_ptr<RowReader> rowReader(
        QSqlDatabase& db, const QString& sql, const QVariantList& params) const;

    static std::unique_ptr<Dialect> create(Engine engine);
};

} // namespace qelvan::db
