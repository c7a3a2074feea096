#include "db/dialect.h"

#include "db/postgres_dialect.h"
#include "db/sqlite_dialect.h"

namespace qelvan::db {

QString Dialect::columnDefinition(const TableDef& table, const ColumnDef& column) const
{
    QString text = column.name + " " + columnType(column);
    if (column.notNull)
        text += " NOT NULL";
    if (!column.defaultValue.isEmpty())
        text += " DEFAULT " + column.defaultValue;
    if (!column.references.isEmpty())
        text += " REFERENCES " + referenceTarget(table, column.references);
    return text;
}

QString Dialect::referenceTarget(const TableDef& table, const QString& reference) const
{
    return table.schema.isEmpty() ? reference : table.schema + "." + reference;
}

QStringList Dialect::createTable(const TableDef& table) const
{
    QStringList parts;
    for (const ColumnDef& c : table.columns)
        parts << columnDefinition(table, c);
    if (!table.primaryKey.isEmpty())
        parts << "CONSTRAINT PK_" + table.name + " PRIMARY KEY (" + table.primaryKey.join(", ") + ")";
    QStringList statements;
    statements << "CREATE TABLE " + table.qualifiedName() + " (" + parts.join(", ") + ")";
    for (const IndexDef& index : table.indexes)
        statements << createIndex(table, index);
    return statements;
}

QString Dialect::createIndex(const TableDef& table, const IndexDef& index) const
{
    return QString("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
        .arg(index.unique ? "UNIQUE " : "", index.name, table.qualifiedName(), index.columns.join(", "));
}

QString Dialect::dropIndex(const TableDef& table, const QString& index) const
{
    return "DROP INDEX IF EXISTS " + (table.schema.isEmpty() ? index : table.schema + "." + index);
}

std::unique_ptr<Dialect> Dialect::create(Engine engine)
{
    if (engine == Engine::PostgreSQL)
        return std::make_unique<PostgresDialect>();
    return std::make_unique<SqliteDialect>();
}

std::unique_ptr<RowWriter> Dialect::rowWriter(QSqlDatabase&, const QString&, const QStringList&) const
{
    return nullptr;
}

} // namespace qelvan::db
