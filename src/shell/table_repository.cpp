/*
 * Implements EntityDef::columns and TableRepository. TableRepository loads, inserts, updates and
 * deletes an entity's rows with statements built from the definition's names. Values are bound in
 * the same column order that the statement text lists them.
 */
#include "shell/table_repository.h"

#include "db/database.h"

#include <QSqlQuery>

namespace qelvan::shell {

// Password fields have no column and are skipped; the remaining fields keep their definition
// order.
QStringList EntityDef::columns() const
{
    QStringList c;
    for (const FieldDef& f : fields)
        if (f.kind != FieldKind::Password)
            c << f.column;
    return c;
}

TableRepository::TableRepository(db::Database& db, EntityDef entity)
    : db_(db)
    , entity_(std::move(entity))
{
}

QList<Record> TableRepository::load() const
{
    // The key comes first, so value i of each result row belongs to columns[i].
    const QStringList columns = QStringList{entity_.key} + entity_.columns();
    QSqlQuery q = db_.prepare("SELECT " + columns.join(", ") + " FROM " + entity_.table + " ORDER BY "
        + (entity_.orderBy.isEmpty() ? entity_.key : entity_.orderBy));
    db::Database::run(q);
    QList<Record> rows;
    while (q.next()) {
        Record r;
        for (int i = 0; i < columns.size(); ++i)
            r.insert(columns[i], q.value(i));
        rows << r;
    }
    return rows;
}

QVariant TableRepository::insert(const Record& record)
{
    const QStringList columns = entity_.columns();
    db::Transaction tx(db_);
    QSqlQuery q = db_.prepare("INSERT INTO " + entity_.table + " (" + columns.join(", ") + ") VALUES ("
        + QString("?, ").repeated(static_cast<int>(columns.size()) - 1) + "?)");
    for (const QString& c : columns)
        q.addBindValue(record.value(c));
    db::Database::run(q);
    // The new key is read back as the table's largest key, inside the same transaction as the
    // insert.
    QSqlQuery key = db_.prepare("SELECT MAX(" + entity_.key + ") FROM " + entity_.table);
    db::Database::run(key);
    const QVariant id = key.next() ? key.value(0) : QVariant();
    tx.commit();
    return id;
}

void TableRepository::update(const Record& record)
{
    const QStringList columns = entity_.columns();
    QStringList sets;
    for (const QString& c : columns)
        sets << c + " = ?";
    QSqlQuery q = db_.prepare(
        "UPDATE " + entity_.table + " SET " + sets.join(", ") + " WHERE " + entity_.key + " = ?");
    for (const QString& c : columns)
        q.addBindValue(record.value(c));
    // The key is bound last to match the "?" in the WHERE clause.
    q.addBindValue(record.value(entity_.key));
    db::Database::run(q);
}

void TableRepository::remove(const QVariant& key)
{
    QSqlQuery q = db_.prepare("DELETE FROM " + entity_.table + " WHERE " + entity_.key + " = ?");
    q.addBindValue(key);
    db::Database::run(q);
}

} // namespace qelvan::shell
