#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace qelvan::db {

// Logical column types; each engine's dialect turns them into DDL.
enum class ColumnType {
    Int,
    BigInt,
    SmallInt,
    TinyInt,
    Bit,
    Float,
    Money,
    VarChar, // length in ColumnDef::length
    NVarChar, // length in ColumnDef::length
    Char, // length in ColumnDef::length
    Text,
    DateTime,
    Image,
};

struct ColumnDef {
    QString name;
    ColumnType type = ColumnType::Int;
    int length = 0;
    bool notNull = false;
    bool identity = false;
    QString defaultValue; // SQL literal, empty for none
    QString references; // "Table(Column)" in the same schema, empty for none
};

struct IndexDef {
    QString name;
    QStringList columns;
    bool unique = false;
};

struct TableDef {
    QString schema; // empty for the main schema, else "General"
    QString name;
    std::vector<ColumnDef> columns;
    QStringList primaryKey;
    std::vector<IndexDef> indexes;
    QStringList droppedIndexes; // indexes of older versions that the upgrade removes
    QStringList widenedColumns; // text columns older versions made shorter

    QString qualifiedName() const { return schema.isEmpty() ? name : schema + "." + name; }
    const ColumnDef* column(const QString& name) const;
    const ColumnDef* identityColumn() const;
};

// Every table of the database, in creation order.
const std::vector<TableDef>& SchemaTables();
const TableDef& SchemaTable(const QString& qualifiedName);

} // namespace qelvan::db
