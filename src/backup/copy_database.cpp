/*
 * Copies the rows of the program's tables from an open source database into an empty target
 * database. The target is opened as it stands, locked inside one write transaction, checked to be
 * empty and then given a fresh schema; the source is read inside one transaction held to a single
 * snapshot. Each table is copied through the columns both sides hold, with date-time values
 * converted between the engines' forms. Row counts taken before copying are compared with what was
 * read and with a recount of the target, and the target commits only when every table agrees.
 */
#include "backup/copy_database.h"

#include "backup/backup_engine.h"
#include "core/user_error.h"
#include "db/batch_insert.h"
#include "db/database.h"
#include "db/schema.h"
#include "db/schema_setup.h"
#include "db/work_lock.h"

#include <QFileInfo>
#include <QSqlQuery>

#include <algorithm>

namespace qelvan::backup {

namespace {

// Yields 0 when the count query returns no row.
long long countRows(db::Database& db, const db::TableDef& table)
{
    QSqlQuery q = db.prepare("SELECT COUNT(*) FROM " + table.qualifiedName());
    db::Database::run(q);
    return q.next() ? q.value(0).toLongLong() : 0;
}

// No employees, users, punches or results; a database without the
// program's tables is empty too.
bool isEmpty(db::Database& db)
{
    for (const QString& name : CoreTables()) {
        const db::TableDef& table = db::SchemaTable(name);
        // A table the target lacks has no columns, and the && skips counting it, so the count
        // never runs against a missing table.
        if (!db.dialect().existingColumns(db.sql(), table).isEmpty() && countRows(db, table) > 0)
            return false;
    }
    return true;
}

// For SQLite, "./data.db" and its absolute path name the same file; for other engines the host
// matches regardless of case, but port and catalog must match exactly.
bool sameDatabase(const db::Endpoint& a, const db::Endpoint& b)
{
    if (a.engine != b.engine)
        return false;
    if (a.engine == db::Engine::SQLite)
        return QFileInfo(a.dataSource).absoluteFilePath() == QFileInfo(b.dataSource).absoluteFilePath();
    return a.dataSource.compare(b.dataSource, Qt::CaseInsensitive) == 0 && a.port == b.port
        && a.catalog == b.catalog;
}

} // namespace

CopyReport CopyDatabase(db::Database& source, const QString& targetConnection, const std::atomic<bool>& stop,
    const CopyProgress& progress)
{
    const db::Endpoint targetEndpoint = db::Endpoint::parse(targetConnection);
    if (sameDatabase(source.endpoint(), targetEndpoint))
        throw UserError(kCopyToItself);
    db::Database target = db::Database::open(targetEndpoint, db::Database::Schema::AsIs);
    // The target's lock comes before the check that it is empty: a second
    // copy into the same database waits until this one has committed and
    // then finds it full, or gives up waiting; it never writes beside it.
    db::Transaction writing(target, db::Transaction::WriteNow{db::kWorkLockWait});
    db::TakeWorkLock(target, db::WorkLock::DatabaseCopy);
    if (!isEmpty(target))
        throw UserError(kCopyTargetNotEmpty, targetEndpoint.describe().toStdString());
    // Data only: the target's tables are made anew from the program's own
    // definition, so nothing another program hung on them (a trigger, a
    // view) touches the copied rows.
    db::RecreateSchema(target);

    // Opened before counting, and held to one snapshot by readOneMoment, so the counts below and
    // the rows read later come from the same moment.
    db::Transaction reading(source);
    BackupEngine::create(source.endpoint().engine)->readOneMoment(source);

    const std::vector<db::TableDef>& tables = db::SchemaTables();
    CopyReport report;
    long long total = 0;
    for (const db::TableDef& t : tables) {
        // Each table's source count, with its target count left at 0 until the recount after
        // copying.
        report.tables.push_back({t.qualifiedName(), countRows(source, t), 0});
        total += report.tables.back().source;
    }
    // Seed rows of the new schema give way to the copied ones; children first.
    for (auto t = tables.rbegin(); t != tables.rend(); ++t)
        target.exec("DELETE FROM " + t->qualifiedName());

    long long done = 0;
    int lastPercent = -1;
    auto tell = [&](const QString& table) {
        // For example, 3000 of 12000 rows done gives 25; with no rows at all it reports 100.
        const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
        if (progress && percent != lastPercent) {
            lastPercent = percent;
            progress(percent, table);
        }
    };
    for (size_t i = 0; i < tables.size(); ++i) {
        const db::TableDef& t = tables[i];
        const QStringList sourceColumns = source.dialect().existingColumns(source.sql(), t);
        const QStringList targetColumns = target.dialect().existingColumns(target.sql(), t);
        QStringList columns;
        std::vector<bool> dateTime;
        // Columns in the definition's order, limited to those present on both sides; names are
        // lowered because existingColumns is matched in lower case.
        for (const db::ColumnDef& c : t.columns) {
            if (sourceColumns.contains(c.name.toLower()) && targetColumns.contains(c.name.toLower())) {
                columns << c.name;
                dateTime.push_back(c.type == db::ColumnType::DateTime);
            }
        }
        if (columns.isEmpty())
            continue;
        QSqlQuery read = source.prepare("SELECT " + columns.join(", ") + " FROM " + t.qualifiedName());
        db::Database::run(read);
        db::BatchInsert insert(target, t.qualifiedName(), columns);
        QVariantList row;
        long long copied = 0;
        while (read.next()) {
            row.clear();
            for (int c = 0; c < columns.size(); ++c) {
                const QVariant v = read.value(c);
                // A NULL date-time goes through unchanged, because there is nothing to convert.
                if (dateTime[static_cast<size_t>(c)] && !v.isNull())
                    row << target.dateTimeParam(source.dateTimeValue(v));
                else
                    row << v;
            }
            insert.add(row);
            ++copied;
            // Stop and progress are checked once every 2000 rows, so a stop takes effect within
            // 2000 rows.
            if (++done % 2000 == 0) {
                if (stop)
                    throw UserError(kCopyStopped);
                tell(t.qualifiedName());
            }
        }
        // Writes the rows still held in the batch before the count is compared.
        insert.flush();
        if (copied != report.tables[i].source)
            throw UserError(kCopyFailed,
                QString("%1: read %2 of %3 rows")
                    .arg(t.qualifiedName())
                    .arg(copied)
                    .arg(report.tables[i].source)
                    .toStdString());
        // Lets the target's identity columns continue past the copied ids.
        for (const QString& statement : target.dialect().resetIdentity(t))
            target.exec(statement);
        tell(t.qualifiedName());
    }
    for (size_t i = 0; i < tables.size(); ++i) {
        TableCopy& c = report.tables[i];
        // The target is counted again rather than trusting the number inserted.
        c.target = countRows(target, tables[i]);
        report.rows += c.target;
        if (c.target != c.source)
            throw UserError(
                QString(kCopyCountsDiffer).arg(c.table).arg(c.target).arg(c.source).toStdString());
    }
    // Checked once more, because a stop raised after the last 2000-row check would otherwise go
    // unnoticed.
    if (stop)
        throw UserError(kCopyStopped);
    // Every throw above comes before this commit, so none of them leaves copied rows committed.
    writing.commit();
    if (progress)
        progress(100, {});
    return report;
}

} // namespace qelvan::backup
