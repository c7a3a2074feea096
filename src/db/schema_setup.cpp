/*
 * Brings a database up to the schema that SchemaTables defines, and fills in the web portal's seed
 * rows. UpgradeSchema compares each defined table with what the dialect reports is already there.
 * It creates missing tables, adds missing columns and identity keys, widens listed columns,
 * creates missing indexes and drops obsolete ones. It then seeds the permissions and fills null
 * values in newer columns. All of this runs in one Transaction that holds the write lock. Each
 * step checks the current state before changing it. RecreateSchema drops every table in reverse
 * creation order and then runs UpgradeSchema.
 */
#include "db/schema_setup.h"

#include "db/database.h"
#include "db/schema.h"
#include "db/work_lock.h"

#include <QSqlQuery>

namespace qelvan::db {

namespace {

// The web portal's permission rows; parents, levels, icons and menu flags are
// the portal's own values.
struct PermissionSeed {
    // Used both as the row's Id and as its OrderId, so the menu order follows this list.
    int id;
    const char* title;
    const char* url;
    // Zero is stored as a null ParentId; any other value must be the id of a row that comes
    // earlier in the list.
    int parent; // 0: none
    int level;
    const char* icon;
    int showInMenu;
};

// Parents always come before their children, and level gives the depth: for example, 5 sits under
// 4, which sits under 3, at levels 3, 2 and 1.
const PermissionSeed kPermissions[] = {
    {1, "امکانات", "/General/Home/Index", 0, 1, "fa fa-angle-left fa-lg", 1},
    {2, "&nbsp&nbsp&nbsp&nbsp&nbsp&nbspصفحه اصلي", "/General/Home/_Default", 1, 2, "fa fa-comments-o fa-lg",
        1},
    {3, "تنظيمات", "", 0, 1, "fa fa-angle-left fa-lg", 1},
    {4, "سطح دسترسي", "/General/Role/_Index", 3, 2, "fa fa-angle-left fa-lg", 1},
    {5, "ليست", "/General/Role/_List", 4, 3, "fa fa-comments-o fa-lg", 0},
    {6, "ثبت", "/General/Role/_Create", 4, 3, "fa fa-comments-o fa-lg", 0},
    {7, "ويرايش", "/General/Role/_Update", 4, 3, "fa fa-comments-o fa-lg", 0},
    {8, "حذف", "/General/Role/_Delete", 4, 3, "fa fa-comments-o fa-lg", 0},
    {9, "گزارش", "", 0, 1, "fa fa-angle-left fa-lg", 1},
    {10, "گزارش کارکرد کاربر", "/dbo/Report1/_Report", 9, 2, "fa fa-comments-o fa-lg", 1},
    {11, "&nbsp&nbsp&nbsp&nbsp&nbsp&nbspداشبورد", "/dbo/Report1/_Index", 9, 2, "fa fa-comments-o fa-lg", 1},
    {12, "گزارش کارکرد پرسنل", "/dbo/Report1/_PersonelReport", 9, 2, "fa fa-comments-o fa-lg", 1},
    {13, "گزارش تردد", "/dbo/Report1/_EnOutReport", 9, 2, "fa fa-comments-o fa-lg", 1},
    {14, "دستگاه هاي فعال", "/dbo/Report1/_DeviceReport", 9, 2, "fa fa-comments-o fa-lg", 1},
    {15, "ارتباط با دستگاه", "", 0, 1, "fa fa-comments-o fa-lg", 1},
};

// The role that receives every seeded permission.
constexpr int kSeedRole = 1;

// An empty column list from the dialect is taken to mean the table does not exist.
bool tableExists(Database& db, const TableDef& table)
{
    return !db.dialect().existingColumns(db.sql(), table).isEmpty();
}

// Returns the permission rows inserted plus the grants inserted; on a new database that is 15 + 15
// = 30, and on a later run it is usually 0.
int seedPermissions(Database& db)
{
    const TableDef& permissions = SchemaTable("General.Permissions");
    int added = 0;
    // Each query is prepared once, then bound and run once per seed row.
    QSqlQuery exists = db.prepare("SELECT COUNT(*) FROM General.Permissions WHERE Id = ?");
    QSqlQuery insert = db.prepare("INSERT INTO General.Permissions (Id, Title, Url, IsActive, ParentId, "
                                  "Level, Icon, OrderId, ShowInMenu) "
                                  "VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?)");
    for (const PermissionSeed& p : kPermissions) {
        exists.addBindValue(p.id);
        Database::run(exists);
        // A row whose Id already exists is left as it is, so later changes to its title or url are
        // never written over it.
        if (exists.next() && exists.value(0).toInt() > 0)
            continue;
        insert.addBindValue(p.id);
        insert.addBindValue(QString::fromUtf8(p.title));
        // An empty url, as in ids 3, 9 and 15, is stored as a typed null string rather than as an
        // empty text.
        insert.addBindValue(
            *p.url ? QVariant(QString::fromUtf8(p.url)) : QVariant(QMetaType(QMetaType::QString)));
        // A typed LongLong null matches the BigInt ParentId column.
        insert.addBindValue(p.parent ? QVariant(p.parent) : QVariant(QMetaType(QMetaType::LongLong)));
        insert.addBindValue(p.level);
        insert.addBindValue(QString::fromUtf8(p.icon));
        insert.addBindValue(p.id);
        insert.addBindValue(p.showInMenu);
        Database::run(insert);
        ++added;
    }
    // Ids were written explicitly, so the dialect's resetIdentity statements run afterwards; they
    // run even when nothing was inserted.
    for (const QString& statement : db.dialect().resetIdentity(permissions))
        db.exec(statement);

    QSqlQuery hasGrant
        = db.prepare("SELECT COUNT(*) FROM General.RolePermissions WHERE RoleId = ? AND PermissionId = ?");
    QSqlQuery grant = db.prepare("INSERT INTO General.RolePermissions (RoleId, PermissionId) VALUES (?, ?)");
    // Any seed permission that role 1 lacks is granted again, including one that was removed from
    // the role since the last run.
    for (const PermissionSeed& p : kPermissions) {
        hasGrant.addBindValue(kSeedRole);
        hasGrant.addBindValue(p.id);
        Database::run(hasGrant);
        if (hasGrant.next() && hasGrant.value(0).toInt() > 0)
            continue;
        grant.addBindValue(kSeedRole);
        grant.addBindValue(p.id);
        Database::run(grant);
        ++added;
    }
    return added;
}

// Returns the first column of the first row as an int, or 0 when the query yields no row.
int count(Database& db, const QString& sql)
{
    QSqlQuery q = db.prepare(sql);
    Database::run(q);
    return q.next() ? q.value(0).toInt() : 0;
}

// Before a unique index is made: of the rows that share its key, keeps the
// latest, the one with the highest identity. The identity numbers rows in the
// order they are written (rows of older versions in their stored order, when
// the upgrade adds it), and a calculation deletes a person's days before it
// writes them anew, so the highest ID of a person-day is what the last run
// stored. Returns the line that reports it, or nothing when no key was
// repeated. Without an identity the latest row cannot be told: creating the
// index then fails on the repeats and says so.
QString keepLatestOfDuplicates(Database& db, const TableDef& table, const IndexDef& index)
{
    const ColumnDef* id = table.identityColumn();
    if (!id)
        return {};
    // Names come from the schema definition.
    const QString name = table.qualifiedName();
    // For the columns PersonID and MDate this builds "later.PersonID = d.PersonID AND later.MDate
    // = d.MDate".
    QStringList same;
    for (const QString& column : index.columns)
        same << QString("later.%1 = d.%1").arg(column);
    // Selects the identity of every row that has a later row with the same key: if rows 4, 7 and 9
    // share a key, it selects 4 and 7. A NULL key column never compares equal, so such rows are
    // never selected.
    const QString superseded = QString("SELECT d.%1 FROM %2 d WHERE EXISTS (SELECT 1 FROM %2 later WHERE %3 "
                                       "AND later.%1 > d.%1)")
                                   .arg(id->name, name, same.join(" AND "));
    const QString columns = index.columns.join(", ");
    // Counts the distinct repeated keys, ignoring rows where any key column is NULL, which matches
    // the subquery above.
    const int keys = count(db,
        QString("SELECT COUNT(*) FROM (SELECT %1 FROM %2 WHERE %3 GROUP BY %1 HAVING COUNT(*) > 1) repeated")
            .arg(columns, name, index.columns.join(" IS NOT NULL AND ") + " IS NOT NULL"));
    if (keys == 0)
        return {};
    // Counted before the delete, because afterwards the same subquery finds nothing.
    const int rows = count(db, QString("SELECT COUNT(*) FROM (%1) gone").arg(superseded));
    db.exec(QString("DELETE FROM %1 WHERE %2 IN (%3)").arg(name, id->name, superseded));
    return QString("%1: %2 مورد با %3 يکسان بود؛ آخرين رديف هر مورد نگه داشته شد و %4 رديف حذف شد")
        .arg(name)
        .arg(keys)
        .arg(columns)
        .arg(rows);
}

} // namespace

// Only these three tables are checked, so a database that holds only the General tables still
// counts as empty.
bool IsEmptyDatabase(Database& db)
{
    for (const char* name : {"IOPERSONELS", "IOUSERS", "IOFILEREPORT"})
        if (tableExists(db, SchemaTable(name)))
            return false;
    return true;
}

QStringList UpgradeSchema(Database& db)
{
    const Dialect& dialect = db.dialect();
    QStringList added;
    // Holds the write lock from the start: two first opens of one new
    // database make its tables once, the second after the first.
    Transaction tx(db, Transaction::WriteNow{kWorkLockWait});

    // Schemas are collected in first-seen order without repeats; the current definition yields
    // only "General".
    QStringList schemas;
    for (const TableDef& t : SchemaTables())
        if (!t.schema.isEmpty() && !schemas.contains(t.schema))
            schemas << t.schema;
    for (const QString& schema : schemas) {
        // An empty statement means the dialect has nothing to run for that schema.
        const QString statement = dialect.createSchema(schema);
        if (!statement.isEmpty())
            db.exec(statement);
    }

    for (const TableDef& table : SchemaTables()) {
        const QStringList existing = dialect.existingColumns(db.sql(), table);
        if (existing.isEmpty()) {
            for (const QString& statement : dialect.createTable(table))
                db.exec(statement);
            added << QString("جدول %1 ايجاد شد").arg(table.qualifiedName());
            continue;
        }
        const ColumnDef* id = table.identityColumn();
        for (const ColumnDef& column : table.columns) {
            if (&column == id)
                continue;
            // Existing column names are compared with lower-cased definition names, so the
            // dialect's list must be in lower case.
            if (existing.contains(column.name.toLower()))
                continue;
            // A copy, so that the shared definition is not changed.
            ColumnDef addable = column;
            // Rows that are there have no value for a new column without a default.
            if (addable.defaultValue.isEmpty())
                addable.notNull = false;
            db.exec(QString("ALTER TABLE %1 ADD COLUMN %2")
                        .arg(table.qualifiedName(), dialect.columnDefinition(table, addable)));
            added << QString("ستون %1.%2 اضافه شد").arg(table.qualifiedName(), column.name);
        }
        // The identity is added when the column is missing, and also when it exists but is not an
        // identity, so that the existing rows get numbered.
        if (id
            && !(existing.contains(id->name.toLower())
                && dialect.isIdentityColumn(db.sql(), table, id->name))) {
            for (const QString& statement : dialect.addIdentityColumn(db.sql(), table))
                db.exec(statement);
            added << QString("کليد %1.%2 ايجاد شد").arg(table.qualifiedName(), id->name);
        }
        for (const QString& name : table.widenedColumns) {
            // Each name must be a column of this table, because column() returns null otherwise;
            // the change is reported only when the dialect returns statements.
            const QStringList statements = dialect.widenColumn(db.sql(), table, *table.column(name));
            for (const QString& statement : statements)
                db.exec(statement);
            if (!statements.isEmpty())
                added << QString("ستون %1.%2 بلندتر شد").arg(table.qualifiedName(), name);
        }
        for (const IndexDef& index : table.indexes) {
            if (dialect.indexExists(db.sql(), table, index.name))
                continue;
            // Repeated keys are trimmed first, because creating a unique index fails on
            // duplicates.
            if (index.unique)
                if (const QString removed = keepLatestOfDuplicates(db, table, index); !removed.isEmpty())
                    added << removed;
            db.exec(dialect.createIndex(table, index));
            added << QString("شاخص %1 ايجاد شد").arg(index.name);
        }
        // Drops come after creates, so for IOFILEREPORT the new unique index exists before the old
        // plain index on the same columns is dropped.
        for (const QString& index : table.droppedIndexes) {
            if (!dialect.indexExists(db.sql(), table, index))
                continue;
            db.exec(dialect.dropIndex(table, index));
            added << QString("شاخص %1 حذف شد").arg(index);
        }
    }

    // Runs after every table exists, because it reads and writes the General tables.
    if (const int seeded = seedPermissions(db); seeded > 0)
        added << QString("%1 رديف دسترسي وب اضافه شد").arg(seeded);

    // Starting values of columns that older versions did not have.
    db.exec("UPDATE IOMORKHASI SET Kasr = 0 WHERE Kasr IS NULL");
    // The time columns are DateTime, so their zero goes through dateTimeParam, while the count
    // columns take a literal 0.
    const QVariant zero = db.dateTimeParam(0.0);
    QSqlQuery reset = db.prepare(
        "UPDATE IOFILEREPORT SET MorkhasiSaati = COALESCE(MorkhasiSaati, ?), "
        "MamooriatSaati = COALESCE(MamooriatSaati, ?), MorkhasiRoozaneh = COALESCE(MorkhasiRoozaneh, 0), "
        "MorkhasiEstelaji = COALESCE(MorkhasiEstelaji, 0), MorkhasiBeHoghoogh = COALESCE(MorkhasiBeHoghoogh, "
        "0), "
        "MamooriatRoozaneh = COALESCE(MamooriatRoozaneh, 0) "
        "WHERE MorkhasiSaati IS NULL OR MamooriatSaati IS NULL OR MorkhasiRoozaneh IS NULL "
        "OR MorkhasiEstelaji IS NULL OR MorkhasiBeHoghoogh IS NULL OR MamooriatRoozaneh IS NULL");
    reset.addBindValue(zero);
    reset.addBindValue(zero);
    Database::run(reset);

    // Nothing is committed until every step above has run.
    tx.commit();
    return added;
}

// Drops in reverse creation order, so RolePermissions goes before the Permissions table it
// references.
void RecreateSchema(Database& db)
{
    Transaction tx(db, Transaction::WriteNow{kWorkLockWait});
    const std::vector<TableDef>& tables = SchemaTables();
    // Children first, for the keys between them.
    for (auto t = tables.rbegin(); t != tables.rend(); ++t)
        db.exec(db.dialect().dropTable(*t));
    // The report lines it returns are discarded here.
    UpgradeSchema(db);
    tx.commit();
}

} // namespace qelvan::db
