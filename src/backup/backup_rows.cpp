#include "backup/backup_rows.h"

#include "core/user_error.h"
#include "db/batch_insert.h"
#include "db/database.h"
#include "db/schema_setup.h"

#include <QSet>

namespace qelvan::backup {

namespace {

bool isRequired(const db::TableDef& table, const db::ColumnDef& column)
{
    // A column that may not be empty and has no default cannot be made up.
    if (column.notNull && !column.identity && column.defaultValue.isEmpty())
        return true;
    for (const RequiredTable& r : RequiredTables())
        if (r.table == table.qualifiedName())
            return r.columns.contains(column.name);
    return false;
}

} // namespace

const std::vector<RequiredTable>& RequiredTables()
{
    // Employees, users, punches and results, with what makes a row of each
    // mean anything; the ids are what other tables point at.
    static const std::vector<RequiredTable> tables = {
        {"IOPERSONELS", {"PERSONELSID", "PERSONELSCODE", "PERSONELSFIRSTNAME", "PERSONELSLASTNAMES"}},
        {"IOUSERS", {"IOUSERID", "USERLOGINNAME", "USERPASSWORD"}},
        {"IOFILERECORD", {"CARDNO", "IOSDATE", "IOTIME"}},
        {"IOFILEREPORT", {"PersonID", "MDate"}},
    };
    return tables;
}

void LoadBackupRows(BackupRows& source, db::Database* target)
{
    const std::vector<db::TableDef>& tables = db::SchemaTables();
    if (target) {
        // The seed rows of the new tables give way to the backup's, children
        // first. The indexes come back after the rows, by the upgrade, which
        // keeps the latest of the person-days an older version repeated.
        for (auto t = tables.rbegin(); t != tables.rend(); ++t)
            target->exec("DELETE FROM " + t->qualifiedName());
        for (const db::TableDef& t : tables)
            for (const db::IndexDef& index : t.indexes)
                target->exec(target->dialect().dropIndex(t, index.name));
    }
    QStringList missing;
    QSet<QString> seen;
    source.forEachTable([&](const db::TableDef& table, TableRows& rows) {
        const QString name = table.qualifiedName();
        if (seen.contains(name))
            throw UserError(QString(kBackupRepeatsTable).arg(name).toStdString());
        seen.insert(name);
        QStringList columns;
        std::vector<int> from;
        for (const db::ColumnDef& c : table.columns) {
            const int at = static_cast<int>(rows.columns().indexOf(c.name.toLower()));
            if (at >= 0) {
                columns << c.name;
                from.push_back(at);
            } else if (isRequired(table, c)) {
                missing << "ستون " + name + "." + c.name;
            }
        }
        // Once something is missing the file is refused: nothing more to write.
        if (!target || columns.isEmpty() || !missing.isEmpty())
            return;
        rows.choose(from);
        db::BatchInsert insert(*target, name, columns);
        db::RowWriter& out = insert.rows();
        while (rows.next()) {
            for (size_t i = 0; i < from.size(); ++i)
                rows.write(i, out);
            out.endRow();
        }
        insert.flush();
    });
    QStringList missingTables;
    for (const RequiredTable& r : RequiredTables())
        if (!seen.contains(r.table))
            missingTables << "جدول " + r.table;
    missing = missingTables + missing;
    if (!missing.isEmpty())
        throw UserError(QString(kBackupIncomplete).arg(missing.join("، ")).toStdString());
    if (target) {
        db::UpgradeSchema(*target);
        for (const db::TableDef& t : tables)
            for (const QString& statement : target->dialect().resetIdentity(t))
                target->exec(statement);
    }
}

} // namespace qelvan::backup
