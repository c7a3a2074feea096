/*
 * Stores the rows of one table with one prepared statement per step, taking names from the
 * StoredTable and binding every value. save runs beforeSave first, then opens a transaction for
 * check, the insert or update, and afterWrite, and commits only after all of them return; remove
 * runs beforeRemove and the delete in one transaction. MasterDetailService keeps the detail rows
 * in pending_ for the length of its own save, so its overridden check and afterWrite hooks can see
 * them. It then either replaces every detail row of the master or, when the detail table has a
 * key, deletes, updates and inserts row by row.
 */
#include "services/table_service.h"

#include "db/batch_insert.h"
#include "db/database.h"

#include <QSet>
#include <QSqlQuery>

namespace qelvan::services {

namespace {

// Builds n comma-separated placeholders: n = 3 gives "?, ?, ?", and n = 0 gives an empty string.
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
    // The key comes first, so value i of each result row belongs to columns[i] when the Record is
    // filled.
    const QStringList columns = QStringList{table_.key} + table_.columns;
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
    // beforeSave runs before the transaction opens; check, the write and afterWrite then share one
    // transaction.
    beforeSave(record, isNew);
    db::Transaction tx(db_);
    check(record, isNew);
    QVariant key = record.value(table_.key);
    if (isNew)
        key = insertRow(record);
    else
        updateRow(record);
    // The record is given the key, so after an insert the caller's record carries the generated
    // key.
    record.insert(table_.key, key);
    afterWrite(record, key, isNew);
    tx.commit();
    return key;
}

void TableService::remove(const QVariant& key)
{
    db::Transaction tx(db_);
    // beforeRemove runs inside the transaction, so anything it deletes is committed together with
    // the row.
    beforeRemove(key);
    QSqlQuery q = db_.prepare("DELETE FROM " + table_.table + " WHERE " + table_.key + " = ?");
    q.addBindValue(key);
    db::Database::run(q);
    tx.commit();
}

void TableService::beforeSave(const Record&, bool)
{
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
    // A typed key is inserted like any other column and returned exactly as the record held it.
    if (table_.keyTyped) {
        const QStringList columns = QStringList{table_.key} + table_.columns;
        QSqlQuery q = db_.prepare("INSERT INTO " + table_.table + " (" + columns.join(", ") + ") VALUES ("
            + marks(columns.size()) + ")");
        for (const QString& c : columns)
            q.addBindValue(record.value(c));
        db::Database::run(q);
        return record.value(table_.key);
    }
    // RETURNING gives this insert's key, whoever else inserts at the same time.
    QSqlQuery q = db_.prepare("INSERT INTO " + table_.table + " (" + table_.columns.join(", ") + ") VALUES ("
        + marks(table_.columns.size()) + ") RETURNING " + table_.key);
    for (const QString& c : table_.columns)
        q.addBindValue(record.value(c));
    db::Database::run(q);
    // If the insert returns no row, the result is an invalid QVariant.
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
    // The key is bound last to match the final "?" in the WHERE clause.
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
    // An invalid or null key, such as one from an unsaved master, returns an empty list without
    // running a query.
    if (!key.isValid() || key.isNull())
        return rows;
    const QStringList columns
        = detail_.key.isEmpty() ? detail_.columns : QStringList{detail_.key} + detail_.columns;
    QSqlQuery q = database().prepare("SELECT " + columns.join(", ") + " FROM " + detail_.table + " WHERE "
        + detail_.link + " = ?" + (detail_.orderBy.isEmpty() ? QString() : " ORDER BY " + detail_.orderBy));
    q.addBindValue(key);
    db::Database::run(q);
    while (q.next()) {
        Record r;
        for (int i = 0; i < columns.size(); ++i)
            r.insert(columns[i], q.value(i));
        rows << r;
    }
    return rows;
}

QVariant MasterDetailService::save(Record& master, const QList<Record>& details, bool isNew)
{
    // Clear resets pending_ on every exit, a throw included. A later save of the master alone
    // therefore finds no pending rows and leaves its details untouched.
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
    // checkDetails receives the pending rows by reference, so it may normalise them before
    // afterWrite stores them.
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
    // Without a detail key, the stored rows of an existing master are deleted. Every listed row is
    // then batch-inserted, with the master key bound first as the link value.
    if (detail_.key.isEmpty()) {
        if (!isNew)
            clearDetails(key);
        db::BatchInsert insert(database(), detail_.table, QStringList{detail_.link} + detail_.columns);
        for (const Record& r : *pending_) {
            QVariantList values{key};
            for (const QString& c : detail_.columns)
                values << r.value(c);
            insert.add(values);
        }
        insert.flush();
        return;
    }
    // Keyed rows: update the listed ones, insert the new ones, remove the rest.
    QSet<qlonglong> kept;
    // Listed rows that already carry a key are kept; a row with a blank key is new.
    for (const Record& r : *pending_)
        if (!db::IsBlank(r.value(detail_.key)))
            kept.insert(r.value(detail_.key).toLongLong());
    // A new master has no stored details, so the delete pass is skipped. For example, with stored
    // keys 4, 5 and 6 and listed rows keyed 4 and 6 plus one blank, 5 is deleted, 4 and 6 are
    // updated, and the blank row is inserted.
    if (!isNew) {
        QSqlQuery stored = database().prepare(
            "SELECT " + detail_.key + " FROM " + detail_.table + " WHERE " + detail_.link + " = ?");
        stored.addBindValue(key);
        db::Database::run(stored);
        QList<qlonglong> gone;
        while (stored.next())
            if (!kept.contains(stored.value(0).toLongLong()))
                gone << stored.value(0).toLongLong();
        for (qlonglong g : gone) {
            QSqlQuery remove
                = database().prepare("DELETE FROM " + detail_.table + " WHERE " + detail_.key + " = ?");
            remove.addBindValue(g);
            db::Database::run(remove);
        }
    }
    QStringList sets;
    for (const QString& c : detail_.columns)
        sets << c + " = ?";
    for (const Record& r : *pending_) {
        const bool stored = !db::IsBlank(r.value(detail_.key));
        QSqlQuery q
            = database().prepare(stored ? "UPDATE " + detail_.table + " SET " + sets.join(", ") + " WHERE "
                        + detail_.link + " = ? AND " + detail_.key + " = ?"
                                        : "INSERT INTO " + detail_.table + " (" + detail_.columns.join(", ")
                        + ", " + detail_.link + ") VALUES (" + marks(detail_.columns.size() + 1) + ")");
        // Bind order fits both statements. An update binds the columns, then the link and then the
        // key, matching "link = ? AND key = ?". An insert binds the columns, then the link, which
        // is last in its column list.
        for (const QString& c : detail_.columns)
            q.addBindValue(r.value(c));
        q.addBindValue(key);
        if (stored)
            q.addBindValue(r.value(detail_.key));
        db::Database::run(q);
    }
}

void MasterDetailService::beforeRemove(const QVariant& key)
{
    // Removing a master first deletes all of its detail rows in the same transaction.
    clearDetails(key);
}

void MasterDetailService::clearDetails(const QVariant& key)
{
    QSqlQuery clear = database().prepare("DELETE FROM " + detail_.table + " WHERE " + detail_.link + " = ?");
    clear.addBindValue(key);
    db::Database::run(clear);
}

} // namespace qelvan::services
