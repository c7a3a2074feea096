/*
 * Checks the live database against the schema definition on each engine that EngineTest runs. The
 * first test compares column names, their order, identity columns, driver types and, on
 * PostgreSQL, lengths, table by table. The others check that a second upgrade changes nothing,
 * that column defaults and stored date-times behave, and which rows are seeded for the web portal.
 */
#include "db/schema.h"
#include "db/schema_setup.h"
#include "support/test_database.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace qelvan::db {
namespace {

using testing::EngineTest;

// Gives the Qt type the driver is expected to report for a column. SQLite reports BIGINT as Int
// and date-times as Double, because its date-times are stored as REAL days.
QMetaType::Type expectedType(Engine engine, ColumnType type)
{
    switch (type) {
    case ColumnType::Int:
    case ColumnType::SmallInt:
    case ColumnType::TinyInt:
    case ColumnType::Bit:
        return QMetaType::Int;
    case ColumnType::BigInt:
        return engine == Engine::SQLite ? QMetaType::Int : QMetaType::LongLong;
    case ColumnType::Float:
    case ColumnType::Money:
        return QMetaType::Double;
    case ColumnType::DateTime: // the date-time value as REAL days on the embedded engine
        return engine == Engine::SQLite ? QMetaType::Double : QMetaType::QDateTime;
    case ColumnType::VarChar:
    case ColumnType::NVarChar:
    case ColumnType::Char:
    case ColumnType::Text:
        return QMetaType::QString;
    case ColumnType::Image:
        return QMetaType::QByteArray;
    }
    // Reached only by a value outside the enumerators listed above.
    return QMetaType::UnknownType;
}

class SchemaTest : public EngineTest { };

TEST_P(SchemaTest, LiveTablesAndColumnsAreExactlyTheDefinition)
{
    Database db = scratch().open();
    ASSERT_TRUE(db.wasCreated());
    const Engine engine = db.endpoint().engine;
    for (const TableDef& table : SchemaTables()) {
        SCOPED_TRACE(table.qualifiedName().toStdString());
        // existingColumns returns names in lower case and in table order, so the defined names are
        // lowered before they are compared.
        const QStringList live = db.dialect().existingColumns(db.sql(), table);
        QStringList defined;
        for (const ColumnDef& c : table.columns)
            defined << c.name.toLower();
        EXPECT_EQ(live, defined); // same names, same order

        QSqlQuery q(db.sql());
        // WHERE 1 = 0 returns no rows; it only proves the table can be queried under its qualified
        // name.
        ASSERT_TRUE(q.exec("SELECT * FROM " + table.qualifiedName() + " WHERE 1 = 0"));
        // Unquoted names fold to lower case on the server.
        const QSqlRecord record = db.sql().record(
            engine == Engine::SQLite ? table.qualifiedName() : table.qualifiedName().toLower());
        for (const ColumnDef& c : table.columns) {
            SCOPED_TRACE(c.name.toStdString());
            if (c.identity) {
                EXPECT_TRUE(db.dialect().isIdentityColumn(db.sql(), table, c.name));
            }
            // On SQLite, tables of a named schema live in an attached file, so their fields are
            // not looked up; only their names and identity columns are checked above.
            if (!table.schema.isEmpty() && engine == Engine::SQLite)
                continue; // the attached schema has no driver record by name
            const QSqlField field = record.field(engine == Engine::SQLite ? c.name : c.name.toLower());
            ASSERT_TRUE(field.isValid());
            EXPECT_EQ(field.metaType().id(), expectedType(engine, c.type));
            // Lengths are compared only on PostgreSQL, where the driver reports the declared
            // length.
            if (engine == Engine::PostgreSQL && c.length > 0) {
                EXPECT_EQ(field.length(), c.length);
            }
        }
    }
}

TEST_P(SchemaTest, ASecondUpgradeChangesNothing)
{
    Database db = scratch().open();
    // A freshly created database already matches the definition, so both upgrades return an empty
    // list of changes.
    EXPECT_TRUE(UpgradeSchema(db).isEmpty());
    EXPECT_TRUE(UpgradeSchema(db).isEmpty());
    // Opening the same scratch database again finds it already built, so wasCreated is false.
    Database again = scratch().open();
    EXPECT_FALSE(again.wasCreated());
}

TEST_P(SchemaTest, DefaultsAndStoredDateTimes)
{
    Database db = scratch().open();
    db.exec("INSERT INTO IOPERSONELS (PERSONELSCODE) VALUES ('00000001')");
    db.exec("INSERT INTO IOFILEREPORT (PersonID) VALUES (1)");
    db.exec("INSERT INTO IOMORKHASI (PERSONELSID) VALUES (1)");
    db.exec("INSERT INTO Temp_Calctime (cardno) VALUES ('00000001')");
    db.exec("INSERT INTO General.Permissions (Title) VALUES ('x')");
    QSqlQuery q(db.sql());
    auto single = [&](const QString& sql) {
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        EXPECT_TRUE(q.next());
        return q.value(0);
    };
    EXPECT_EQ(single("SELECT IsActive FROM IOPERSONELS").toInt(), 1);
    // Both default to 0; 10 times one plus the other is 0 only when each of them is 0.
    EXPECT_EQ(single("SELECT IsKarkard + 10 * IsGhayeb FROM IOFILEREPORT").toInt(), 0);
    EXPECT_EQ(single("SELECT ID FROM IOFILEREPORT").toInt(), 1);
    EXPECT_EQ(single("SELECT Kasr FROM IOMORKHASI").toInt(), 0);
    EXPECT_EQ(single("SELECT InTime + OutTime FROM Temp_Calctime").toInt(), 0);
    EXPECT_EQ(single("SELECT OrderId FROM General.Permissions WHERE Title = 'x'").toInt(), 0);
    // Seeded ids 1..15 are taken; the next identity follows them.
    EXPECT_EQ(single("SELECT Id FROM General.Permissions WHERE Title = 'x'").toInt(), 16);

    QSqlQuery insert = db.prepare("INSERT INTO IOFILERECORD (CARDNO, IOMDATE) VALUES ('1', ?)");
    // 0.5 of a day is noon, which is 720 minutes.
    insert.addBindValue(db.dateTimeParam(43910.5)); // 2020-03-20 12:00
    Database::run(insert);
    EXPECT_DOUBLE_EQ(db.dateTimeValue(single("SELECT IOMDATE FROM IOFILERECORD")), 43910.5);
    QSqlQuery minutes = db.prepare("SELECT " + db.dialect().minutesOf("IOMDATE") + " FROM IOFILERECORD");
    Database::run(minutes);
    ASSERT_TRUE(minutes.next());
    // minutesOf counts minutes from day zero: 43910 * 1440 + 720 = 63231120.
    EXPECT_EQ(minutes.value(0).toLongLong(), 43910LL * 1440 + 720);
    if (db.endpoint().engine == Engine::SQLite) {
        // On SQLite the date-time is stored as a REAL number of days.
        EXPECT_EQ(single("SELECT typeof(IOMDATE) FROM IOFILERECORD").toString(), "real");
    }
}

TEST_P(SchemaTest, WebPortalSeedRows)
{
    Database db = scratch().open();
    QSqlQuery q(db.sql());
    ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM General.Permissions"));
    ASSERT_TRUE(q.next());
    // Fifteen permission rows are seeded, and role 1 is given all of them.
    EXPECT_EQ(q.value(0).toInt(), 15);
    ASSERT_TRUE(q.exec("SELECT Title, Url FROM General.Permissions WHERE Id = 4"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "سطح دسترسي");
    EXPECT_EQ(q.value(1).toString(), "/General/Role/_Index");
    ASSERT_TRUE(q.exec("SELECT COUNT(DISTINCT PermissionId) FROM General.RolePermissions WHERE RoleId = 1"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 15);
}

QELVAN_INSTANTIATE_ENGINES(SchemaTest);

} // namespace
} // namespace qelvan::db
