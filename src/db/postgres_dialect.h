#pragma once

#include "db/dialect.h"

#include <string>

namespace qelvan::db {

// The shared server. Unquoted names fold to lower case; the schema General is
// a real schema; date-time values are timestamp(3).
class PostgresDialect : public Dialect {
public:
    Engine engine() const override { return Engine::PostgreSQL; }
    QString driverName() const override { return QStringLiteral("QPSQL"); }
    void configure(QSqlDatabase& db, const Endpoint& endpoint) const override;
    void afterOpen(QSqlDatabase& db, const Endpoint& endpoint) const override;
    bool ensureDatabaseExists(const Endpoint& endpoint) const override;

    QString columnType(const ColumnDef& column) const override;
    QString columnDefinition(const TableDef& table, const ColumnDef& column) const override;
    QString createSchema(const QString& schema) const override;

    QStringList existingColumns(QSqlDatabase& db, const TableDef& table) const override;
    bool isIdentityColumn(QSqlDatabase& db, const TableDef& table, const QString& column) const override;
    QStringList addIdentityColumn(QSqlDatabase& db, const TableDef& table) const override;
    QStringList resetIdentity(const TableDef& table) const override;
    std::vector<int64_t> takeIdentities(
        QSqlDatabase& db, const TableDef& table, int64_t count) const override;
    QStringList widenColumn(QSqlDatabase& db, const TableDef& table, const ColumnDef& column) const override;
    bool indexExists(QSqlDatabase& db, const TableDef& table, const QString& index) const override;
    QString dropTable(const TableDef& table) const override;
    bool takeWorkLock(
        QSqlDatabase& db, qint64 key, const QString& table, std::chrono::milliseconds wait) const override;

    QVariant dateTimeParam(double days) const override;
    double dateTimeValue(const QVariant& value) const override;
    QString minutesOf(const QString& column) const override;
    std::unique_ptr<RowWriter> rowWriter(
        QSqlDatabase& db, const QString& table, const QStringList& columns) const override;
    std::unique_ptr<RowReader> rowReader(
        QSqlDatabase& db, const QString& sql, const QVariantList& params) const override;

    // How a streamed writer's values go: as text the server parses, or in
    // the server's own binary form, stored as it comes. Binary takes each
    // value through the call of its column's type (integer for integer
    // columns, dateTime for date-times, text for texts, bytes for bytea;
    // null anywhere): any other call fails the write.
    enum class Wire { Text, Binary };

    // Lets a writer of rowWriter() keep one COPY open from its first full
    // buffer until flush(), so the server stores rows while the caller makes
    // the next ones; no other statement may run on the connection between.
    // Binary is used only where every column's type has it here, else text.
    // False when the writer is not this engine's.
    static bool streamRows(RowWriter& writer, Wire wire = Wire::Text);

    // A date-time value (days since 1899-12-30) as the text of a timestamp.
    static void appendTimestamp(std::string& out, double days);

    // The server's maintenance database, used to create others.
    static constexpr const char* kMaintenanceDatabase = "postgres";
};

} // namespace qelvan::db
