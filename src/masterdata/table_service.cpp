/*
 * Reads and writes one stored table that a StoredTable describes: its table name, key column, data
 * columns and optional sort order. MasterDetailService extends this to a master row with a set of
 * detail rows linked to it. save runs check, then an insert or an update, then puts the key back
 * into the record and calls afterWrite, all inside one transaction; remove runs beforeRemove and
 * then deletes by key inside one transaction. The base hooks are empty, and the master-detail
 * class overrides them to check, rewrite and delete the detail rows.
 */
#include "masterdata/table_service.h"

#include "db/batch_insert.h"
#include "db/database.h"

#include <QSqlQuery>

namespace qelvan::masterdata {

namespace {

// Gives n comma-separated placeholders, for example 3 gives "?, ?, ?" and 0 gives an empty string.
QString marks(qsizetype n)
{
    QStringList m;
    for (qsizetype i = 0; i < n; ++i)
        m << "?";
    return m.join(", ");
}

} // namespace

TableService::TableService(db::Database& db, StoredTable table)
    : db_(db)
    , table_(std::move(table))
{
}

QList<Record> TableService::load() const
{
    // The key is read first, ahead of the data columns, so every loaded Record carries its key
    // under table_.key.
    const QStringList columns = QStringList{table_.key} + table_.columns;
    // Table and column names are pasted into the SQL and only values are bound; with no orderBy
    // the rows are sorted by the key.
    QSqlQuery q = db_.prepare("SELECT " + columns.join(", ") + " FROM " + table_.table + " ORDER BY "
        + (table_.orderBy.isEmpty() ? table_.key : table_.orderBy));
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

QVariant TableService::save(Record& record, bool isNew)
{
    db::Transaction tx(db_);
    // check runs inside the transaction and may change the record before it is written; if it or
    // any later step throws, tx.commit is never reached.
    check(record, isNew);
    QVariant key = record.value(table_.key);
    if (isNew)
        key = insertRow(record);
    else
        updateRow(record);
    // For an update this is the record's own key; for an insert it is the one RETURNING gave, or
    // an invalid QVariant when no row came back.
    record.insert(table_.key, key);
    afterWrite(record, key, isNew);
    tx.commit();
    return key;
}

void TableService::remove(const QVariant& key)
{
    db::Transaction tx(db_);
    // Runs before the delete and in the same transaction, so dependent rows can be removed first.
    beforeRemove(key);
    QSqlQuery q = db_.prepare("DELETE FROM " + table_.table + " WHERE " + table_.key + " = ?");
    q.addBindValue(key);
    db::Database::run(q);
    tx.commit();
}

void TableService::check(Record&, bool)
{
}
void TableService::afterWrite(const Record&, const QVariant&, bool)
{
}
void TableService::beforeRemove(const QVariant&)
{
}

QVariant TableService::insertRow(const Record& record)
{
    // RETURNING gives this insert's key, whoever else inserts at the same time.
    QSqlQuery q = db_.prepare("INSERT INTO " + table_.table + " (" + table_.columns.join(", ") + ") VALUES ("
        + marks(table_.columns.size()) + ") RETURNING " + table_.key);
    for (const QString& c : table_.columns)
        q.addBindValue(record.value(c));
    db::Database::run(q);
    return q.next() ? q.value(0) : QVariant();
}

void TableService::updateRow(const Record& record)
{
    QStringList sets;
    for (const QString& c : table_.columns)
        sets << c + " = ?";
    QSqlQuery q
        = db_.prepare("UPDATE " + table_.table + " SET " + sets.join(", ") + " WHERE " + table_.key + " = ?");
    for (const QString& c : table_.columns)
        q.addBindValue(record.value(c));
    // The key is bound last, to match the WHERE placeholder that follows the SET list.
    q.addBindValue(record.value(table_.key));
    db::Database::run(q);
}

MasterDetailService::MasterDetailService(db::Database& db, StoredTable master, DetailTable detail)
    : TableService(db, std::move(master))
    , detail_(std::move(detail))
{
}

QList<Record> MasterDetailService::loadDetails(const QVariant& key) const
{
    QList<Record> rows;
    // An unsaved master has no key yet, so this returns no rows without querying.
    if (!key.isValid() || key.isNull())
        return rows;
    // Unlike load, the link column is not selected, so detail records hold only detail_.columns.
    QSqlQuery q = database().prepare("SELECT " + detail_.columns.join(", ") + " FROM " + detail_.table
        + " WHERE " + detail_.link + " = ?"
        + (detail_.orderBy.isEmpty() ? QString() : " ORDER BY " + detail_.orderBy));
    q.addBindValue(key);
    db::Database::run(q);
    while (q.next()) {
        Record r;
        for (int i = 0; i < detail_.columns.size(); ++i)
            r.insert(detail_.columns[i], q.value(i));
        rows << r;
    }
    return rows;
}

QVariant MasterDetailService::save(Record& master, const QList<Record>& details, bool isNew)
{
    // The details live in pending_ only for this call; the Clear guard resets it on return or on a
    // throw, so no later save sees stale rows.
    pending_ = details;
    struct Clear {
        std::optional<QList<Record>>& rows;
        ~Clear() { rows.reset(); }
    } clear{pending_};
    return TableService::save(master, isNew);
}

void MasterDetailService::check(Record& record, bool isNew)
{
    checkMaster(record, isNew);
    if (pending_)
        checkDetails(record, *pending_);
}

void MasterDetailService::checkMaster(Record&, bool)
{
}
void MasterDetailService::checkDetails(const Record&, QList<Record>&)
{
}

void MasterDetailService::afterWrite(const Record&, const QVariant& key, bool isNew)
{
    if (!pending_)
        return;
    // For an existing master its old detail rows are deleted first, so the stored set is replaced
    // wholesale; an empty list therefore clears them all.
    if (!isNew)
        beforeRemove(key);
    db::BatchInsert insert(database(), detail_.table, QStringList{detail_.link} + detail_.columns);
    for (const Record& r : *pending_) {
        // Each detail row starts with the master key as its link value, followed by its own
        // columns in detail_.columns order.
        QVariantList values{key};
        for (const QString& c : detail_.columns)
            values << r.value(c);
        insert.add(values);
    }
    insert.flush();
}

void MasterDetailService::beforeRemove(const QVariant& key)
{
    // Deletes only the detail rows; the master row itself is deleted by remove afterwards.
    QSqlQuery clear = database().prepare("DELETE FROM " + detail_.table + " WHERE " + detail_.link + " = ?");
    clear.addBindValue(key);
    db::Database::run(clear);
}

} // namespace qelvan::masterdata
