#pragma once

// A restore carries rows, never code or schema: the engine reads the rows of
// the program's own tables and columns out of a backup (BackupRows), and
// LoadBackupRows writes them into tables the program made from its own
// definition. Whatever else the file holds (triggers, views, functions,
// indexes, other tables and columns) is never read, let alone run.

#include "db/schema.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace qelvan::db {
class Database;
class RowWriter;
} // namespace qelvan::db

namespace qelvan::backup {

inline constexpr const char* kBackupIncomplete
    = "فايل پشتيبان کامل نيست و بازگردانده نشد؛ اين ها در آن نيست: %1";
inline constexpr const char* kBackupRepeatsTable = "جدول %1 دو بار در فايل پشتيبان آمده است";

// The rows of one table in a backup.
class TableRows {
public:
    virtual ~TableRows() = default;
    // The backup's columns of the table, in lower case.
    virtual const QStringList& columns() const = 0;
    // Chooses what next() reads: indexes into columns(), in order.
    virtual void choose(const std::vector<int>& columns) = 0;
    // The next row; false after the last. Throws UserError.
    virtual bool next() = 0;
    // The chosen column `at` of the current row, in the engine's own form.
    virtual void write(size_t at, db::RowWriter& out) const = 0;
};

// The program's tables in a backup, in the order of db::SchemaTables().
class BackupRows {
public:
    virtual ~BackupRows() = default;
    using Visit = std::function<void(const db::TableDef& table, TableRows& rows)>;
    // Calls `visit` once for each of the program's tables the backup holds.
    // Throws UserError for a file that is not a backup or repeats a table.
    virtual void forEachTable(const Visit& visit) = 0;
};

// Each table of the program and the columns a backup must hold for it to be
// restored. A table the backup lacks is made empty; a column it lacks gets
// its default, unless the column is listed here or is one that may not be
// empty.
struct RequiredTable {
    QString table;
    QStringList columns;
};
const std::vector<RequiredTable>& RequiredTables();

// Checks that `source` holds every required table and column, and with a
// target writes its rows there: inside the target's open transaction, into
// the tables the program made (their seed rows give way to the backup's),
// brought to the current schema afterwards. Throws UserError naming what is
// missing (kBackupIncomplete); the caller's transaction then leaves the
// target as it was.
void LoadBackupRows(BackupRows& source, db::Database* target);

} // namespace qelvan::backup
