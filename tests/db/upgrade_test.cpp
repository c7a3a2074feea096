// An older database, built here with a reduced set of tables and columns, is
// brought to the current schema without losing its rows.

#include "core/user_error.h"
#include "db/schema.h"
#include "db/schema_setup.h"
#include "support/test_database.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <set>

namespace qelvan::db {
namespace {

using testing::EngineTest;

// The definition of a table cut down to some of its columns.
TableDef older(const QString& name, const QStringList& keep, bool plainId = false)
{
    // Keeps only the named columns, in the order the definition gives them, and drops every index.
    TableDef t = SchemaTable(name);
    t.indexes.clear();
    std::vector<ColumnDef> columns;
    for (const ColumnDef& c : t.columns) {
        if (!keep.contains(c.name))
            continue;
        ColumnDef copy = c;
        // With plainId the identity column becomes an ordinary nullable column, as an older table
        // would have had it.
        if (plainId && c.identity) {
            copy.identity = false;
            copy.notNull = false;
        }
        columns.push_back(copy);
    }
    t.columns = columns;
    // When no identity column is kept, the primary key is cleared as well.
    if (!t.identityColumn())
        t.primaryKey.clear();
    return t;
}

// Returns the first column of the first row as an int. A failing query is only recorded as a test
// failure, and the int conversion of an empty value gives 0.
int scalar(Database& db, const QString& sql)
{
    QSqlQuery q(db.sql());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    EXPECT_TRUE(q.next()) << sql.toStdString();
    return q.value(0).toInt();
}

class UpgradeTest : public EngineTest {
protected:
    // Builds four cut-down tables and fills them with rows: two people, three results for person 1
    // on consecutive days, and one IOMORKHASI row. resultsHavePlainId decides whether IOFILEREPORT
    // keeps its ID column as a plain, nullable column or has no ID column at all.
    void buildOlderDatabase(Database& db, bool resultsHavePlainId)
    {
        const std::vector<TableDef> tables = {
            older("IOPERSONELS",
                {"PERSONELSID", "PERSONELSCODE", "PERSONELSFIRSTNAME", "PERSONELSLASTNAMES", "GROUPSID"}),
            older("IOFILEREPORT",
                resultsHavePlainId ? QStringList{"PersonID", "CardNo", "MDate", "Date", "In1", "Out1",
                    "Working", "Mamoryat", "ID"}
                                   : QStringList{"PersonID", "CardNo", "MDate", "Date", "In1", "Out1",
                                       "Working", "Mamoryat"},
                true),
            older("IOMORKHASI", {"MAMORYATID", "PERSONELSID", "MORKHASIKINDID", "MAMORYATFROMDATE"}),
            older("IOUSERS", {"IOUSERID", "USERLOGINNAME", "USERPASSWORD", "AccessCalender"}),
        };
        // Each table may need more than one statement, and they run in the order the dialect gives
        // them.
        for (const TableDef& t : tables)
            for (const QString& statement : db.dialect().createTable(t))
                db.exec(statement);
        db.exec("INSERT INTO IOPERSONELS (PERSONELSCODE, PERSONELSFIRSTNAME) VALUES ('00000007', 'Nora')");
        db.exec("INSERT INTO IOPERSONELS (PERSONELSCODE, PERSONELSFIRSTNAME) VALUES ('00000008', 'Reza')");
        for (int day = 0; day < 3; ++day) {
            QSqlQuery q = db.prepare(
                "INSERT INTO IOFILEREPORT (PersonID, CardNo, MDate, Date) VALUES (1, '00000007', ?, ?)");
            q.addBindValue(db.dateTimeParam(45000 + day));
            q.addBindValue(QString("1402/01/0%1").arg(day + 1));
            Database::run(q);
        }
        db.exec("INSERT INTO IOMORKHASI (PERSONELSID, MORKHASIKINDID, MAMORYATFROMDATE) VALUES (1, 1, "
                "'1402/01/01')");
    }

    // Columns are compared as sets, because an upgrade can add columns in another order than the
    // definition.
    void expectCurrentSchemaWithRowsKept(Database& db)
    {
        for (const TableDef& table : SchemaTables()) {
            const QStringList live = db.dialect().existingColumns(db.sql(), table);
            std::set<QString> defined;
            for (const ColumnDef& c : table.columns)
                defined.insert(c.name.toLower());
            EXPECT_EQ(std::set<QString>(live.begin(), live.end()), defined)
                << table.qualifiedName().toStdString();
        }
        // Both people added before the upgrade get IsActive = 1 from the new column's default.
        EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM IOPERSONELS WHERE IsActive = 1"), 2);
        EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM IOFILEREPORT WHERE CardNo = '00000007'"), 3);
        // The three older result rows are numbered 1 to 3: MIN + 10 * MAX = 1 + 30 = 31.
        EXPECT_EQ(scalar(db, "SELECT COUNT(DISTINCT ID) FROM IOFILEREPORT WHERE ID IS NOT NULL"), 3);
        EXPECT_EQ(scalar(db, "SELECT MIN(ID) + 10 * MAX(ID) FROM IOFILEREPORT"), 31);
        // The summary columns added by the upgrade are filled on all three older rows, with zeros
        // and a non-null MorkhasiSaati.
        EXPECT_EQ(
            scalar(db,
                "SELECT COUNT(*) FROM IOFILEREPORT WHERE MorkhasiRoozaneh = 0 AND MamooriatRoozaneh = 0 "
                "AND MorkhasiEstelaji = 0 AND MorkhasiBeHoghoogh = 0 AND MorkhasiSaati IS NOT NULL"),
            3);
        EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM IOMORKHASI WHERE Kasr = 0"), 1);
        EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM General.Permissions"), 15);
        // New rows go on from the existing numbers, so this one gets ID 4.
        db.exec("INSERT INTO IOFILEREPORT (PersonID) VALUES (2)");
        EXPECT_EQ(scalar(db, "SELECT ID FROM IOFILEREPORT WHERE PersonID = 2"), 4);
    }
};

TEST_P(UpgradeTest, BringsAnOlderDatabaseToTheCurrentSchema)
{
    Database db = scratch().openBare();
    buildOlderDatabase(db, false);
    // Each change made comes back as one line of text; the checks below match five of them
    // exactly.
    const QStringList added = UpgradeSchema(db);
    EXPECT_TRUE(added.contains("ستون IOPERSONELS.IsActive اضافه شد"));
    EXPECT_TRUE(added.contains("کليد IOFILEREPORT.ID ايجاد شد"));
    EXPECT_TRUE(added.contains("جدول IOShiftsZaribs ايجاد شد")); // whatever else exists
    EXPECT_TRUE(added.contains("جدول FHMablagahConst ايجاد شد"));
    EXPECT_TRUE(added.contains("جدول General.Permissions ايجاد شد"));
    expectCurrentSchemaWithRowsKept(db);

    // A second run finds nothing to change. The table then holds the three older rows plus the one
    // inserted by the check above, four in all.
    EXPECT_TRUE(UpgradeSchema(db).isEmpty());
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM IOFILEREPORT"), 4);
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM General.RolePermissions"), 15);
}

// Older databases kept 50 characters for the portal's passwords; an Argon2id
// hash needs about a hundred.
TEST_P(UpgradeTest, PortalPasswordColumnsGetRoomForAHash)
{
    Database db = scratch().openBare();
    for (const char* name : {"IOPERSONELS", "IOMOSHAKHASATSAZMAN"}) {
        TableDef older = SchemaTable(name);
        for (ColumnDef& c : older.columns)
            if (c.name == "Password" || c.name == "WebDefaultPassword")
                c.length = 50;
        for (const QString& statement : db.dialect().createTable(older))
            db.exec(statement);
    }
    const QStringList added = UpgradeSchema(db);
    // Only PostgreSQL reports a lengthened column. SQLite does not enforce declared lengths, so
    // there is nothing to change there.
    if (GetParam() == testing::TestEngine::PostgreSQL) {
        EXPECT_TRUE(added.contains("ستون IOPERSONELS.Password بلندتر شد"));
        EXPECT_TRUE(added.contains("ستون IOMOSHAKHASATSAZMAN.WebDefaultPassword بلندتر شد"));
    }
    // The prefix is 31 characters and 70 follow, 101 in all, which would not fit in 50.
    const QString hash = QString("$argon2id$v=19$m=65536,t=2,p=1$") + QString("x").repeated(70);
    QSqlQuery q = db.prepare("INSERT INTO IOPERSONELS (PERSONELSCODE, Password) VALUES ('00000001', ?)");
    q.addBindValue(hash);
    Database::run(q);
    EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM IOPERSONELS"), 1);
    EXPECT_TRUE(UpgradeSchema(db).isEmpty());
}

TEST_P(UpgradeTest, APlainIdColumnBecomesTheIdentityKey)
{
    // Here the older IOFILEREPORT keeps ID as a plain, nullable column without identity.
    Database db = scratch().openBare();
    buildOlderDatabase(db, true);
    const TableDef& results = SchemaTable("IOFILEREPORT");
    EXPECT_FALSE(db.dialect().isIdentityColumn(db.sql(), results, "ID"));
    UpgradeSchema(db);
    // The upgrade turns the existing column into the identity key, and the rows it held are kept.
    EXPECT_TRUE(db.dialect().isIdentityColumn(db.sql(), results, "ID"));
    expectCurrentSchemaWithRowsKept(db);
    EXPECT_TRUE(UpgradeSchema(db).isEmpty());
}

TEST_P(UpgradeTest, KeepsSummariesThatAreAlreadyComputed)
{
    // This database is fully built, so its rows already carry summaries that the upgrade must not
    // overwrite.
    Database db = scratch().open();
    QSqlQuery q = db.prepare("INSERT INTO IOFILEREPORT (PersonID, MorkhasiRoozaneh, MorkhasiSaati, "
                             "MamooriatSaati, MorkhasiEstelaji, MorkhasiBeHoghoogh, MamooriatRoozaneh) "
                             "VALUES (1, 1, ?, ?, 0, 0, 0)");
    // 0.0625 of a day is 90 minutes; it must read back unchanged after the upgrade.
    q.addBindValue(db.dateTimeParam(0.0625));
    q.addBindValue(db.dateTimeParam(0.0));
    Database::run(q);
    UpgradeSchema(db);
    EXPECT_EQ(scalar(db, "SELECT MorkhasiRoozaneh FROM IOFILEREPORT"), 1);
    QSqlQuery read(db.sql());
    ASSERT_TRUE(read.exec("SELECT MorkhasiSaati FROM IOFILEREPORT"));
    ASSERT_TRUE(read.next());
    EXPECT_DOUBLE_EQ(db.dateTimeValue(read.value(0)), 0.0625);
}

TEST_P(UpgradeTest, RepeatedPersonDaysKeepTheirLatestRowAndCannotComeBack)
{
    const TableDef& results = SchemaTable("IOFILEREPORT");
    // A database of the last version: the current tables with the old index,
    // and one whose results have no identity yet (numbered by the upgrade in
    // the order the rows were written).
    for (const bool withIdentity : {true, false}) {
        SCOPED_TRACE(withIdentity ? "with identity" : "without identity");
        // A fresh scratch database for each pass, so the rows of one pass never reach the other.
        testing::ScratchDatabase scratch(GetParam());
        Database db = withIdentity ? scratch.open() : scratch.openBare();
        if (withIdentity) {
            // The unique index is swapped for a plain one, so repeated person-days can be written.
            db.exec("DROP INDEX UX_IOFILEREPORT_PersonID_MDate");
            db.exec("CREATE INDEX IX_IOFILEREPORT_PersonID_MDate ON IOFILEREPORT (PersonID, MDate)");
        } else {
            for (const QString& statement :
                db.dialect().createTable(older("IOFILEREPORT", {"PersonID", "MDate", "ShiftName"})))
                db.exec(statement);
        }
        struct Row {
            int person;
            int day; // 0: no date
            const char* written;
        };
        // Person 1 has three rows on day 45000 and person 2 has two. Those two groups lose 2 + 1 =
        // 3 rows, which leaves 5. Rows with no date never count as repeats, so both rows of person
        // 3 are kept.
        const Row rows[]
            = {{1, 45000, "first"}, {1, 45001, "only"}, {2, 45000, "first"}, {1, 45000, "second"},
                {2, 45000, "latest"}, {1, 45000, "latest"}, {3, 0, "undated"}, {3, 0, "undated"}};
        QSqlQuery insert
            = db.prepare("INSERT INTO IOFILEREPORT (PersonID, MDate, ShiftName) VALUES (?, ?, ?)");
        for (const Row& r : rows) {
            insert.addBindValue(r.person);
            // A typed null Double stands for "no date", so MDate is bound as NULL.
            insert.addBindValue(r.day ? db.dateTimeParam(r.day) : QVariant(QMetaType(QMetaType::Double)));
            insert.addBindValue(QString(r.written));
            Database::run(insert);
        }

        const QStringList added = UpgradeSchema(db);
        // The message gives the traced figures: 2 repeated groups and 3 rows removed.
        EXPECT_TRUE(
            added.contains("IOFILEREPORT: 2 مورد با PersonID, MDate يکسان بود؛ آخرين رديف هر مورد نگه "
                           "داشته شد و 3 رديف حذف شد"))
            << added.join('\n').toStdString();
        EXPECT_TRUE(db.dialect().indexExists(db.sql(), results, "UX_IOFILEREPORT_PersonID_MDate"));
        EXPECT_FALSE(db.dialect().indexExists(db.sql(), results, "IX_IOFILEREPORT_PersonID_MDate"));
        EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM IOFILEREPORT"), 5);
        // What remains is "latest" for each repeated group and "only" for the single row: 3 rows.
        EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM IOFILEREPORT WHERE ShiftName IN ('latest', 'only')"), 3);
        EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM IOFILEREPORT WHERE MDate IS NULL"), 2);

        QSqlQuery again = db.prepare("INSERT INTO IOFILEREPORT (PersonID, MDate) VALUES (1, ?)");
        again.addBindValue(db.dateTimeParam(45001));
        // The unique index now refuses a second row for person 1 on day 45001.
        EXPECT_THROW(Database::run(again), UserError);
        EXPECT_TRUE(UpgradeSchema(db).isEmpty());
    }
}

QELVAN_INSTANTIATE_ENGINES(UpgradeTest);

} // namespace
} // namespace qelvan::db
