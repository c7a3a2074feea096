#pragma once

#include "db/dialect.h"

namespace qelvan::db {

// The embedded database: one file, plus "<file>.General" attached as the
// schema General. Date-time values are REAL days since 1899-12-30. New files
// are readable by their owner only.
class SqliteDialect : public Dialect {
public:
    Engine engine() const override { return Engine::SQLite; }
    QString driverName() const override { return QStringLiteral("QSQLITE"); }
    void configure(QSqlDatabase& db, const Endpoint& endpoint) const override;
    void afterOpen(QSqlDatabase& db, const Endpoint& endpoint) const override;
    bool ensureDatabaseExists(const Endpoint& endpoint) const override;

    QString columnType(const ColumnDef& column) const override;
    QString columnDefinition(const TableDef& table, const ColumnDef& column) const override;
    QStringList createTable(const TableDef& table) const override;
    QString createSchema(const QString& schema) const override;
    // A key within an attached schema names its table without the schema.
    QString referenceTarget(const TableDef&, const QString& reference) const override { return reference; }

    QStringList existingColumns(QSqlDatabase& db, const TableDef& table) const override;
    bool isIdentityColumn(QSqlDatabase& db, const TableDef& table, const QString& column) const override;
    QStringList addIdentityColumn(QSqlDatabase& db, const TableDef& table) const override;
    QStringList resetIdentity(const TableDef& table) const override;
    std::vector<int64_t> takeIdentities(
        QSqlDatabase& db, const TableDef& table, int64_t count) const override;
    bool indexExists(QSqlDatabase& db, const TableDef& table, const QString& index) const override;
    bool beginTransaction(QSqlDatabase& db, bool writeNow, std::chrono::milliseconds wait) const override;
    bool takeWorkLock(
        QSqlDatabase& db, qint64 key, const QString& table, std::chrono::milliseconds wait) const override;

    QVariant dateTimeParam(double days) const override { return days; }
    double dateTimeValue(const QVariant& value) const override
    {
        return value.isNull() ? 0.0 : value.toDouble();
    }
    QString minutesOf(const QString& column) const override;
    std::unique_ptr<RowWriter> rowWriter(
        QSqlDatabase& db, const QString& table, const QStringList& columns) const override;
    std::unique_ptr<RowReader> rowReader(
        QSqlDatabase& db, const QString& sql, const QVariantList& params) const override;

    // The file that holds the schema General beside the main file.
    static QString generalFile(const QString& mainFile);
};

} // namespace qelvan::db
