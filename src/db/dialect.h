#pragma once

#include "db/endpoint.h"
#include "db/schema.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <memory>

namespace qelvan::db {

// Writes rows one at a time through the engine's own interface, each value
// bound in its native type: for the bulk writers, where Qt's binding costs
// more than the engine's work.
class RowWriter {
public:
    virtual ~RowWriter() = default;
    // One value per column; throws UserError.
    virtual void write(const QVariant* values) = 0;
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
    // Indexes by name, in the table's schema.
    virtual bool indexExists(QSqlDatabase& db, const TableDef& table, const QString& index) const = 0;
    QString dropIndex(const TableDef& table, const QString& index) const;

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

    // A native writer of single-row inserts on this connection, inside its
    // open transaction; nullptr where the engine has none.
    virtual std::unique_ptr<RowWriter> rowWriter(
        QSqlDatabase& db, const QString& table, const QStringList& columns) const;

    static std::unique_ptr<Dialect> create(Engine engine);
};

} // namespace qelvan::db
