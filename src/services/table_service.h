#pragma once

#include "core/user_error.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace qelvan::db {
class Database;
}

namespace qelvan::services {

// A row as windows and commands hand it over: column (or unbound field, such
// as a password typed twice) to value.
using Record = QVariantMap;

// The table a service edits: its identity key and the columns it writes.
struct StoredTable {
    QString table;
    QString key = {};
    QStringList columns; // without the key
    QString orderBy; // the key when empty
    // The key is typed by the user and inserted with the row, not generated.
    bool keyTyped = false;
};

// A refusal after which the pending change is dropped rather than kept for
// correcting (the row returns to its stored state).
class UndoingRefusal : public UserError {
public:
    using UserError::UserError;
};

// A refusal about one field: the window puts the cursor into its box.
class FieldRefusal : public UserError {
public:
    FieldRefusal(QString column, const std::string& message)
        : UserError(message)
        , column_(std::move(column))
    {
    }
    const QString& column() const { return column_; }

private:
    QString column_;
};

// Checks and stores the rows of one table. Every save and removal is one
// transaction; every value is bound. The window and the command line call
// the same service, so both refuse the same input with the same message.
class TableService {
public:
    TableService(db::Database& db, StoredTable table);
    virtual ~TableService() = default;
    TableService(const TableService&) = delete;
    TableService& operator=(const TableService&) = delete;

    const StoredTable& table() const { return table_; }
    db::Database& database() const { return db_; }

    // Every row, key first, then the columns; a service over a large table
    // may read only the rows its window is about.
    virtual QList<Record> load() const;
    // Checks the record, then inserts it (isNew) or updates the row of its
    // key; returns the key. Throws UserError (or UndoingRefusal) and stores
    // nothing when a check refuses.
    QVariant save(Record& record, bool isNew);
    void remove(const QVariant& key);

protected:
    // Before the save's transaction opens.
    virtual void beforeSave(const Record& record, bool isNew);
    // Refuses bad input with UserError; may normalise the record in place.
    virtual void check(Record& record, bool isNew);
    // In the save's transaction, after the row is written.
    virtual void afterWrite(const Record& record, const QVariant& key, bool isNew);
    // In the removal's transaction, before the row goes.
    virtual void beforeRemove(const QVariant& key);

private:
    QVariant insertRow(const Record& record);
    void updateRow(const Record& record);

    db::Database& db_;
    StoredTable table_;
};

// The rows of a detail table that belong to a master row.
struct DetailTable {
    QString table;
    QString link; // the detail column holding the master's key
    QStringList columns; // without the link and the key
    QString orderBy;
    // The detail's identity key, when it has one: rows keep their keys across
    // saves (other tables point to them), new rows get new ones, rows no
    // longer listed are removed. Without a key the rows are replaced.
    QString key = {};
};

// A master table with detail rows: saving the master with its detail rows
// stores them as listed, and removing it removes them, in the same
// transaction. A save of the master alone (through TableService) leaves them
// as they are.
class MasterDetailService : public TableService {
public:
    MasterDetailService(db::Database& db, StoredTable master, DetailTable detail);

    const DetailTable& detail() const { return detail_; }
    QList<Record> loadDetails(const QVariant& key) const;
    QVariant save(Record& master, const QList<Record>& details, bool isNew);

protected:
    // Refuses bad detail rows with UserError; runs after the master's check.
    virtual void checkDetails(const Record& master, QList<Record>& details);
    void check(Record& record, bool isNew) override;
    void afterWrite(const Record& record, const QVariant& key, bool isNew) override;
    void beforeRemove(const QVariant& key) override;
    // The master's own check; the default accepts everything.
    virtual void checkMaster(Record& record, bool isNew);

private:
    // Replacing the rows of a save goes through here, not through
    // beforeRemove, which a service may extend for removals only.
    void clearDetails(const QVariant& key);

    DetailTable detail_;
    std::optional<QList<Record>> pending_;
};

} // namespace qelvan::services
