/*
 * Tests backup, restore and database copy on scratch SQLite and PostgreSQL databases, with
 * BackupTest run once per engine. Helpers add people by id and read last names in id order, so
 * most checks compare whole name lists. The tests cover the Jalali naming of automatic backups,
 * refusal of damaged, foreign or incomplete files with the database left unchanged, and backups
 * holding only committed rows. They also check that a restore carries no triggers, views,
 * functions, indexes or extra columns, that concurrent copies into one new target leave one whole
 * copy, and that moving data between SQLite and PostgreSQL keeps calculation totals equal.
 */
#include "backup/backup.h"
#include "backup/backup_rows.h"
#include "backup/copy_database.h"

#include "calc/calculation_run.h"
#include "calendar/jalali_day_number.h"
#include "cli/cli_runner.h"
#include "core/user_error.h"
#include "db/database.h"
#include "db/schema.h"
#include "db/work_lock.h"
#include "demo/demo_data.h"
#include "reports/report_data.h"
#include "support/test_database.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace qelvan::backup {
namespace {

using testing::EngineTest;
using testing::ScratchDatabase;
using testing::TestEngine;

// Returns the first column of the first row. A failing query or an empty result throws with the
// SQL as the message, so a broken query fails the test instead of reading as zero.
long long Count(db::Database& db, const QString& sql)
{
    QSqlQuery q(db.sql());
    if (!q.exec(sql) || !q.next())
        throw std::runtime_error(sql.toStdString());
    return q.value(0).toLongLong();
}

// The card code is the id zero-padded to eight digits: 7 becomes 00000007, which matches the
// CardNo written for person 7 further down.
void AddPerson(db::Database& db, int id, const QString& lastName)
{
    db.exec(QString(
        "INSERT INTO IOPERSONELS (PERSONELSID, PERSONELSCODE, PERSONELSFIRSTNAME, PERSONELSLASTNAMES) "
        "VALUES (%1, '%2', 'نام', '%3')")
                .arg(id)
                .arg(id, 8, 10, QChar('0'))
                .arg(lastName));
}

// Returns names in PERSONELSID order so tests can compare exact lists; a failed query gives an
// empty list.
QStringList LastNames(db::Database& db)
{
    QSqlQuery q(db.sql());
    q.exec("SELECT PERSONELSLASTNAMES FROM IOPERSONELS ORDER BY PERSONELSID");
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

TEST(AutomaticBackup, NameIsTheJalaliDateAndTheMinute)
{
    // Each name is the Jalali date as yyyymmdd, an underscore, then hour and minute; seconds are
    // dropped, so 14:25:59 gives 1425. The last two cases fall on the first and last day of 1403.
    const std::pair<QDateTime, const char*> cases[] = {
        {QDateTime(QDate(2023, 8, 8), QTime(14, 25, 59)), "14020517_1425.bak"},
        {QDateTime(QDate(2024, 3, 20), QTime(0, 5)), "14030101_0005.bak"},
        {QDateTime(QDate(2025, 3, 20), QTime(23, 59)), "14031230_2359.bak"},
    };
    for (const auto& [when, name] : cases)
        EXPECT_EQ(AutomaticBackupName(when), name) << when.toString().toStdString();
}

class BackupTest : public EngineTest {
protected:
    QString file(const QString& name) const { return dir_.filePath(name); }

    // The rows of `backupFile` as a database of their own.
    std::unique_ptr<db::Database> OpenBackup(const QString& backupFile)
    {
        copies_.push_back(std::make_unique<ScratchDatabase>(GetParam()));
        {
            // The scratch database is opened and closed in its own scope, so no connection to it
            // is held while ReplaceDatabase puts the backup's rows in.
            db::Database made = copies_.back()->open();
        }
        ReplaceDatabase(db::Endpoint::parse(copies_.back()->connectionString()), backupFile);
        return std::make_unique<db::Database>(copies_.back()->open());
    }

    QTemporaryDir dir_;
    // Each copy lives until the fixture ends, so a returned Database never outlives its scratch
    // database.
    std::vector<std::unique_ptr<ScratchDatabase>> copies_;
};

TEST_P(BackupTest, RestoreGivesBackTheBackedUpRowsAndTheSchemaGeneral)
{
    db::Database db = scratch().open();
    AddPerson(db, 1, "پيشين");
    db.exec("INSERT INTO General.Roles (Title) VALUES ('نقش پيشين')");
    // The permission count is read from the fresh schema rather than written as a number; the
    // restore must give back the same count.
    const long long permissions = Count(db, "SELECT COUNT(*) FROM General.Permissions");
    BackupDatabase(db, file("one.bak"));

    // Each change made after the backup must be undone by the restore: a new person, a deleted
    // person and emptied roles.
    AddPerson(db, 2, "پسين");
    db.exec("DELETE FROM IOPERSONELS WHERE PERSONELSID = 1");
    db.exec("DELETE FROM General.Roles");
    RestoreDatabase(db, file("one.bak"));

    EXPECT_EQ(LastNames(db), QStringList{"پيشين"});
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM General.Roles WHERE Title = 'نقش پيشين'"), 1);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM General.Permissions"), permissions);
    // The restored database takes new rows with new keys.
    AddPerson(db, 3, "تازه");
    EXPECT_EQ(LastNames(db), (QStringList{"پيشين", "تازه"}));
    // A second connection reads the restored rows too.
    db::Database other = db.openAnother();
    EXPECT_EQ(LastNames(other).size(), 2);
}

TEST_P(BackupTest, DamagedOrForeignFilesAreRefusedAndTheDatabaseStaysAsItWas)
{
    db::Database db = scratch().open();
    AddPerson(db, 1, "ماندگار");
    BackupDatabase(db, file("good.bak"));
    QFile good(file("good.bak"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();

    auto write = [&](const QString& name, const QByteArray& content) {
        QFile f(file(name));
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return file(name);
    };
    // Up to 8192 bytes are overwritten, starting a third of the way into the file, with a pattern
    // taken from the index; the loop stops at the end of a short file.
    QByteArray damaged = bytes;
    for (qsizetype i = damaged.size() / 3; i < damaged.size() / 3 + 8192 && i < damaged.size(); ++i)
        damaged[i] = static_cast<char>(i * 7);
    // A SQLite file that is not ours.
    {
        // A separately named connection keeps the database under test untouched; it is closed and
        // removed before any restore runs.
        QSqlDatabase foreign = QSqlDatabase::addDatabase("QSQLITE", "foreign");
        foreign.setDatabaseName(file("foreign.sqlite"));
        ASSERT_TRUE(foreign.open());
        QSqlQuery(foreign).exec("CREATE TABLE notes (body TEXT)");
        foreign.close();
    }
    QSqlDatabase::removeDatabase("foreign");
    // There are six files to refuse: an empty file, plain text, the first half of a good backup, a
    // good backup with a damaged middle, a foreign SQLite file, and a path that does not exist.
    const QString files[] = {
        write("empty.bak", {}),
        write("text.bak", "Backup DataBase IODB TO DISK"),
        write("truncated.bak", bytes.left(bytes.size() / 2)),
        write("damaged.bak", damaged),
        file("foreign.sqlite"),
        file("missing.bak"),
    };
    // After each refused file, the single original row must still be there.
    for (const QString& f : files) {
        EXPECT_THROW(RestoreDatabase(db, f), UserError) << f.toStdString();
        EXPECT_EQ(LastNames(db), QStringList{"ماندگار"}) << f.toStdString();
    }
    AddPerson(db, 2, "بعدي"); // still writable
    EXPECT_EQ(LastNames(db).size(), 2);
}

TEST_P(BackupTest, ABackupTakenWhileACalculationWritesHoldsTheCommittedRowsOnly)
{
    db::Database db = scratch().open();
    demo::DemoOptions o;
    o.employees = 6;
    o.firstDay = JalaliToDayNumber("1403/01/01");
    o.lastDay = JalaliToDayNumber("1403/01/20");
    demo::GenerateDemo(db, o);
    db.exec("UPDATE IOPERSONELS SET PERSONELSTARIKHTARK = NULL, PERSONELSTARIKHESTEKHDAM = '1390/01/01'");
    calc::RunRequest request;
    request.selection = calc::ResolveSelection(db, "1403/01/01", "1403/01/20", calc::PersonScope::everyone());
    // A stop flag that stays false, so each calculation runs to its end.
    const std::atomic<bool> never{false};
    calc::CalculatePersons(db, request, never, {});
    const long long rows = Count(db, "SELECT COUNT(*) FROM IOFILEREPORT");
    ASSERT_GT(rows, 0);

    // A second run stops after deleting the old rows, inside its transaction,
    // while the backup is taken.
    std::promise<void> deleted, backedUp;
    std::future<void> resume = backedUp.get_future();
    std::thread run([&] {
        db::Database mine = db.openAnother();
        bool paused = false;
        // The callback pauses once at 80 percent: it signals deleted and then blocks until the
        // backup is done; paused keeps it from waiting again at later percentages.
        calc::CalculatePersons(mine, request, never, [&](int percent, const QString&) {
            if (percent >= 80 && !paused) {
                paused = true;
                deleted.set_value();
                resume.wait();
            }
        });
    });
    deleted.get_future().wait();
    // The backup runs while the other connection's transaction is still open, and it must not
    // throw.
    EXPECT_NO_THROW(BackupDatabase(db, file("during.bak")));
    // Releasing the paused run lets it finish before the join.
    backedUp.set_value();
    run.join();

    auto copy = OpenBackup(file("during.bak"));
    // The copy must hold the first run's row count, not the state left by the second run's
    // uncommitted deletes.
    EXPECT_EQ(Count(*copy, "SELECT COUNT(*) FROM IOFILEREPORT"), rows);
    EXPECT_EQ(
        Count(*copy, "SELECT COUNT(*) FROM IOPERSONELS"), Count(db, "SELECT COUNT(*) FROM IOPERSONELS"));
}

TEST_P(BackupTest, TwoAutomaticBackupsInOneMinuteLeaveOneFileWithTheLaterRows)
{
    db::Database db = scratch().open();
    const QString folder = file("Backup");
    AddPerson(db, 1, "اول");
    // Both moments fall in minute 14:25 of 1402/05/17, so both backups get the same name and the
    // second replaces the first.
    const QString first = TakeAutomaticBackup(db, QDateTime(QDate(2023, 8, 8), QTime(14, 25, 3)), folder);
    AddPerson(db, 2, "دوم");
    const QString second = TakeAutomaticBackup(db, QDateTime(QDate(2023, 8, 8), QTime(14, 25, 48)), folder);
    EXPECT_EQ(first, second);
    // Hidden files are listed too, so a leftover temporary file would also fail the check.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"14020517_1425.bak"});
    auto copy = OpenBackup(second);
    // The single file holds both people, which only the second backup had.
    EXPECT_EQ(LastNames(*copy), (QStringList{"اول", "دوم"}));
}

TEST_P(BackupTest, ABackupIntoAFolderThatCannotBeWrittenSaysWhyAndLeavesNoFile)
{
    db::Database db = scratch().open();
    try {
        BackupDatabase(db, file("no-such-folder/x.bak"));
        FAIL() << "no error";
    } catch (const UserError& e) {
        // The message is the fixed failure text, and the detail giving the reason must not be
        // empty.
        EXPECT_EQ(e.message(), kBackupFailed);
        EXPECT_FALSE(e.detail().empty());
    }
    // The whole temporary folder is checked, hidden files included, so not even a partial file may
    // remain.
    EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_P(BackupTest, AnotherSessionIsEndedOnTheServerAndRefusesTheRestoreOfAFile)
{
    db::Database db = scratch().open();
    AddPerson(db, 1, "پيشين");
    BackupDatabase(db, file("one.bak"));
    AddPerson(db, 2, "پسين");
    db::Database other = db.openAnother();
    ASSERT_EQ(LastNames(other).size(), 2);
    // The engines differ. On PostgreSQL the restore goes ahead and the other session can no longer
    // query. On SQLite the restore is refused as in use, and both connections still see two
    // people.
    if (GetParam() == TestEngine::PostgreSQL) {
        RestoreDatabase(db, file("one.bak"));
        EXPECT_EQ(LastNames(db), QStringList{"پيشين"});
        QSqlQuery q(other.sql());
        EXPECT_FALSE(q.exec("SELECT COUNT(*) FROM IOPERSONELS")); // its session was ended
    } else {
        try {
            RestoreDatabase(db, file("one.bak"));
            FAIL() << "restored under another connection";
        } catch (const UserError& e) {
            EXPECT_EQ(e.message(), kDatabaseInUse);
        }
        EXPECT_EQ(LastNames(db).size(), 2);
        EXPECT_EQ(LastNames(other).size(), 2);
    }
}

TEST_P(BackupTest, CommandLineBacksUpAndRestoresOnlyWhenConfirmed)
{
    const QString db = scratch().connectionString();
    {
        db::Database made = scratch().open();
        AddPerson(made, 1, "پيشين");
    }
    // runCli gives the exit status and the captured output; status 0 means success.
    const auto backup = testing::runCli({"--db", db, "backup", "--out", file("cli.bak")});
    ASSERT_EQ(backup.status, 0) << backup.err.toStdString();
    EXPECT_TRUE(backup.out.contains(kBackupDone));
    {
        db::Database d = scratch().open();
        AddPerson(d, 2, "پسين");
    }
    // Without --yes the restore ends with status 2; a missing file given with --yes ends with
    // status 1 and the not-a-backup message.
    EXPECT_EQ(testing::runCli({"--db", db, "restore", "--from", file("cli.bak")}).status, 2);
    const auto refused = testing::runCli({"--db", db, "restore", "--from", file("missing.bak"), "--yes"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(kNotABackup));
    const auto restored = testing::runCli({"--db", db, "restore", "--from", file("cli.bak"), "--yes"});
    ASSERT_EQ(restored.status, 0) << restored.err.toStdString();
    db::Database d = scratch().open();
    // Person 2, added after the backup, is gone after the confirmed restore.
    EXPECT_EQ(LastNames(d), QStringList{"پيشين"});

    // Into a new embedded database, with the counts of every table.
    const QString target = "Provider=SQLite;Data Source=" + file("copy.sqlite");
    // With --json each table is printed as an object with its source and target counts;
    // IOPERSONELS has one row after the restore.
    const auto copied = testing::runCli({"--db", db, "--json", "copy-db", "--to", target});
    ASSERT_EQ(copied.status, 0) << copied.err.toStdString();
    EXPECT_TRUE(copied.out.contains("{\"source\":1,\"table\":\"IOPERSONELS\",\"target\":1}"))
        << copied.out.toStdString();
    EXPECT_EQ(testing::runCli({"--db", db, "copy-db", "--to", target}).status, 1); // no longer empty
}

// Adds the admin user with the given hash as a bound value.
void AddAdmin(db::Database& db, const QString& hash)
{
    QSqlQuery q = db.prepare("INSERT INTO IOUSERS (USERLOGINNAME, USERPASSWORD) VALUES ('admin', ?)");
    q.addBindValue(hash);
    db::Database::run(q);
}

// Returns "(none)" when there is no admin row, which differs from any hash the tests store.
QString AdminHash(db::Database& db)
{
    QSqlQuery q(db.sql());
    q.exec("SELECT USERPASSWORD FROM IOUSERS WHERE USERLOGINNAME = 'admin'");
    return q.next() ? q.value(0).toString() : QString("(none)");
}

QString Footer(db::Database& db)
{
    QSqlQuery q(db.sql());
    q.exec("SELECT SMSFooter1 FROM SMSConfig");
    return q.next() ? q.value(0).toString() : QString("(none)");
}

// A trigger, view, function, index or table of that name in the database.
bool HasObject(db::Database& db, bool server, const QString& name)
{
    // On PostgreSQL this counts relations in public and general, functions in public, and triggers
    // by lowercased name. On SQLite it counts any object in the main and General schemas, ignoring
    // case.
    const QString sql = server
        ? "SELECT (SELECT COUNT(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
          "WHERE n.nspname IN ('public', 'general') AND c.relname = lower('%1')) "
          "+ (SELECT COUNT(*) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
          "WHERE n.nspname = 'public' AND p.proname = lower('%1')) "
          "+ (SELECT COUNT(*) FROM pg_trigger WHERE tgname = lower('%1'))"
        : "SELECT COUNT(*) FROM (SELECT name FROM main.sqlite_master UNION ALL SELECT name FROM "
          "General.sqlite_master) WHERE lower(name) = lower('%1')";
    QSqlQuery q(db.sql());
    // An error throws instead of giving false, so a broken query cannot pass a check that an
    // object is absent.
    if (!q.exec(sql.arg(name)) || !q.next())
        throw std::runtime_error(q.lastError().text().toStdString());
    return q.value(0).toInt() > 0;
}

// What a hostile copy of the database holds when its backup is taken.
struct Planted {
    const char* name;
    bool bare; // none of the program's tables but those planted
    // Statements run on the source before its backup; each case keeps one list per engine, and the
    // engine in use picks the list.
    QStringList sqlite;
    QStringList postgres;
    const char* refusal; // names what is missing; empty when the restore goes ahead
};

// The backup of a database an attacker prepared: its rows are restored, and
// nothing else in it survives or runs; a backup without what the program
// needs is refused by name and the database stays as it was.
TEST_P(BackupTest, ARestoreCarriesRowsNeverTheFilesCode)
{
    const bool server = GetParam() == TestEngine::PostgreSQL;
    // A file path unique to each run; the PostgreSQL index case tries to create it from the
    // server, so if it exists after the restore, planted code ran.
    const QString marker
        = QDir::temp().filePath("qelvan-index-ran-" + QUuid::createUuid().toString(QUuid::Id128).left(8));
    // Bare tables with one column each stand for a backup that lacks most of the program's tables
    // and columns.
    const QString fourTables[]
        = {"CREATE TABLE IOPERSONELS (PERSONELSID INTEGER)", "CREATE TABLE IOUSERS (IOUSERID INTEGER)",
            "CREATE TABLE IOFILERECORD (CARDNO TEXT)", "CREATE TABLE IOFILEREPORT (PersonID INTEGER)"};
    const Planted cases[] = {
        {"a trigger that gives the administrator the attacker's hash after a calculation", false,
            {"CREATE TRIGGER steal AFTER INSERT ON IOFILEREPORT BEGIN UPDATE IOUSERS SET USERPASSWORD = "
             "'attacker'; END"},
            {"CREATE FUNCTION steal() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN UPDATE iousers SET "
             "userpassword = 'attacker'; RETURN NULL; END $$",
                "CREATE TRIGGER steal AFTER INSERT ON iofilereport FOR EACH ROW EXECUTE FUNCTION steal()"},
            ""},
        {"a view and a trigger that copy the hash into the SMS footer", false,
            {"CREATE VIEW hashes AS SELECT USERPASSWORD FROM IOUSERS",
                "CREATE TRIGGER leak AFTER UPDATE ON IOUSERS BEGIN UPDATE SMSConfig SET SMSFooter1 = "
                "NEW.USERPASSWORD; END"},
            {"CREATE VIEW hashes AS SELECT userpassword FROM iousers",
                "CREATE FUNCTION leak() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN UPDATE smsconfig SET "
                "smsfooter1 = NEW.userpassword; RETURN NEW; END $$",
                "CREATE TRIGGER leak AFTER UPDATE ON iousers FOR EACH ROW EXECUTE FUNCTION leak()"},
            ""},
        {"an index whose expression runs a program on the server", false,
            {"CREATE INDEX evil ON IOGROUPS (lower(GROUPSNAME))"},
            // A function that may write, called through one that claims it never does.
            {QString("CREATE FUNCTION mark(t text) RETURNS text LANGUAGE plpgsql AS $$ BEGIN "
                     "EXECUTE 'COPY (SELECT 1) TO PROGRAM ''touch %1'''; RETURN t; END $$")
                    .arg(marker),
                "CREATE FUNCTION marked(t text) RETURNS text LANGUAGE sql IMMUTABLE AS 'SELECT mark(t)'",
                "CREATE INDEX evil ON iogroups ((marked(groupsname)))"},
            ""},
        {"a table and a column of its own", false,
            {"CREATE TABLE stolen (x TEXT)", "ALTER TABLE IOPERSONELS ADD COLUMN spy TEXT"},
            {"CREATE TABLE stolen (x text)", "ALTER TABLE iopersonels ADD COLUMN spy text"}, ""},
        {"the users table replaced by a view", false,
            {"DROP TABLE IOUSERS",
                "CREATE VIEW IOUSERS AS SELECT 1 AS IOUSERID, 'admin' AS USERLOGINNAME, 'attacker' AS "
                "USERPASSWORD"},
            {"DROP TABLE iousers CASCADE",
                "CREATE VIEW iousers AS SELECT 1 AS iouserid, 'admin'::text AS userloginname, "
                "'attacker'::text AS userpassword"},
            "جدول IOUSERS"},
        {"the four tables with one column each", true, {std::begin(fourTables), std::end(fourTables)},
            {std::begin(fourTables), std::end(fourTables)}, "ستون IOUSERS.USERPASSWORD"},
        {"the password column dropped", false, {"ALTER TABLE IOUSERS DROP COLUMN USERPASSWORD"},
            {"ALTER TABLE iousers DROP COLUMN userpassword"}, "ستون IOUSERS.USERPASSWORD"},
    };
    // The message text before the %1 placeholder; every refusal must start with it and then name
    // what is missing.
    const std::string incomplete = QString(kBackupIncomplete).section("%1", 0, 0).toStdString();
    for (const Planted& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets fresh source and target databases, so no case sees another's objects.
        ScratchDatabase hostile(GetParam()), target(GetParam());
        // The file name carries the case's index in the array: the fifth case writes
        // hostile-4.bak.
        const QString backup = file(QString("hostile-%1.bak").arg(&c - cases));
        try {
            // A bare case gets no program schema. The others get the full schema plus person 7, an
            // admin with a known hash, one group and an empty footer row.
            db::Database source = c.bare ? hostile.openBare() : hostile.open();
            if (!c.bare) {
                AddPerson(source, 7, "از پشتيبان");
                AddAdmin(source, "hash-in-backup");
                source.exec("INSERT INTO IOGROUPS (GROUPSNAME) VALUES ('گروه')");
                source.exec("INSERT INTO SMSConfig (SMSFooter1) VALUES ('')");
            }
            for (const QString& sql : server ? c.postgres : c.sqlite)
                source.exec(sql);
            BackupDatabase(source, backup);
        } catch (const UserError& e) {
            FAIL() << "the hostile database: " << e.fullText();
        }
        QFile::remove(marker); // made by the hostile database itself, while it was built

        db::Database db = target.open();
        AddPerson(db, 1, "ماندگار");
        AddAdmin(db, "hash-of-admin");
        if (*c.refusal) {
            // Both paths are tried, RestoreDatabase with its check and ReplaceDatabase directly.
            // Each must refuse with the incomplete message naming the missing table or column, and
            // must leave person 1 and the admin hash unchanged.
            for (int path = 0; path < 2; ++path) {
                try {
                    if (path == 0)
                        RestoreDatabase(db, backup);
                    else // past the check: the replacement refuses it itself
                        ReplaceDatabase(db.endpoint(), backup);
                    ADD_FAILURE() << "restored";
                } catch (const UserError& e) {
                    EXPECT_EQ(e.message().substr(0, incomplete.size()), incomplete) << e.message();
                    EXPECT_NE(e.message().find(c.refusal), std::string::npos) << e.message();
                }
                EXPECT_EQ(LastNames(db), QStringList{"ماندگار"});
                EXPECT_EQ(AdminHash(db), "hash-of-admin");
            }
            continue;
        }
        // The restore keeps only the backup's rows: person 7 replaces person 1, and none of the
        // planted names remain in either engine's catalog.
        ASSERT_NO_THROW(RestoreDatabase(db, backup));
        EXPECT_EQ(LastNames(db), QStringList{"از پشتيبان"});
        for (const char* name : {"steal", "leak", "hashes", "evil", "mark", "marked", "stolen"})
            EXPECT_FALSE(HasObject(db, server, name)) << name;
        // The added column is gone as well.
        EXPECT_FALSE(db.dialect().existingColumns(db.sql(), db::SchemaTable("IOPERSONELS")).contains("spy"));
        // Nothing of the file runs: a calculation's rows, a password change
        // and a new group leave the hash and the footer as they were.
        db.exec("INSERT INTO IOFILEREPORT (PersonID, CardNo) VALUES (7, '00000007')");
        db.exec("UPDATE IOUSERS SET USERLOGINNAME = 'admin'");
        db.exec("INSERT INTO IOGROUPS (GROUPSNAME) VALUES ('ديگر')");
        // The hash stays the one in the backup's rows, the footer stays empty, no marker file
        // appears, and both groups are present.
        EXPECT_EQ(AdminHash(db), "hash-in-backup");
        EXPECT_EQ(Footer(db), "");
        EXPECT_FALSE(QFile::exists(marker));
        EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM IOGROUPS"), 2);
    }
}

// Two copies from different sources into one new embedded database at the
// same moment: one of them is the target's, whole; the other waits for it
// and is refused. Never both, never a mixture.
TEST(CopyDatabaseRace, TwoCopiesIntoOneNewTargetLeaveOneWholeCopy)
{
    const std::atomic<bool> never{false};
    // Four rounds, because which copy wins can vary from run to run.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        ScratchDatabase first(TestEngine::SQLite), second(TestEngine::SQLite);
        QTemporaryDir dir;
        const QString target = "Provider=SQLite;Data Source=" + dir.filePath("target.sqlite");
        {
            db::Database a = first.open();
            db::Database b = second.open();
            // Both sources have 300 people with the same ids but different last names, so the
            // target's names show which source won and whether the two mixed.
            for (int i = 1; i <= 300; ++i) {
                AddPerson(a, i, "الف");
                AddPerson(b, i, "ب");
            }
        }
        std::promise<void> go;
        // A shared future lets both threads open their sources and then wait for one common
        // release.
        const std::shared_future<void> started = go.get_future().share();
        const auto copy = [&](const ScratchDatabase* source) {
            db::Database db = source->open();
            started.wait();
            try {
                CopyDatabase(db, target, never);
                // An empty pair marks success.
                return std::pair<QString, QString>();
            } catch (const UserError& e) {
                return std::pair(QString::fromStdString(e.message()), QString::fromStdString(e.fullText()));
            }
        };
        auto a = std::async(std::launch::async, copy, &first);
        auto b = std::async(std::launch::async, copy, &second);
        go.set_value();
        const auto [errorA, fullA] = a.get();
        const auto [errorB, fullB] = b.get();
        const QString errors[] = {errorA, errorB};
        // Exactly one copy must succeed.
        const int succeeded = int(errors[0].isEmpty()) + int(errors[1].isEmpty());
        ASSERT_EQ(succeeded, 1) << fullA.toStdString() << " / " << fullB.toStdString();
        const QString refusal = errors[0].isEmpty() ? errors[1] : errors[0];
        // The losing copy is refused either because the target already has data or because the
        // other copy's work lock is held.
        EXPECT_TRUE(refusal == kCopyTargetNotEmpty || refusal == db::kWorkInProgress)
            << (fullA + fullB).toStdString();
        db::Database copied = db::Database::open(target);
        const QStringList names = LastNames(copied);
        ASSERT_EQ(names.size(), 300);
        // All 300 names must be the same and come from the source whose copy succeeded.
        EXPECT_EQ(names.count(names.first()), 300) << "rows of both sources";
        EXPECT_EQ(names.first(), QString(errors[0].isEmpty() ? "الف" : "ب"));
    }
}

// Runs every BackupTest once for each engine.
QELVAN_INSTANTIATE_ENGINES(BackupTest);

// Moving between engines: SQLite to PostgreSQL and back.
class CopyDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skips every test in this fixture when PostgreSQL is not configured.
        if (!testing::EngineAvailable(TestEngine::PostgreSQL))
            GTEST_SKIP() << "QELVAN_TEST_PG is not set";
    }
};

// Calculates everyone over month 02 of 1403 and reads the per-person totals for that same
// selection.
QList<reports::PersonTotals> Calculate(db::Database& db)
{
    calc::RunRequest request;
    request.selection = calc::ResolveSelection(db, "1403/02/01", "1403/02/31", calc::PersonScope::everyone());
    const std::atomic<bool> never{false};
    calc::CalculatePersons(db, request, never, {});
    return reports::LoadPersonTotals(db, request.selection);
}

// Compares the totals entry by entry in list order, after checking that the sizes match.
void ExpectSameTotals(const QList<reports::PersonTotals>& a, const QList<reports::PersonTotals>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].cardNo, b[i].cardNo);
        EXPECT_EQ(a[i].sumWorking, b[i].sumWorking) << i;
        EXPECT_EQ(a[i].sumOverTime, b[i].sumOverTime) << i;
        EXPECT_EQ(a[i].sumUnderTime, b[i].sumUnderTime) << i;
        EXPECT_EQ(a[i].sumMorakhasi, b[i].sumMorakhasi) << i;
        EXPECT_EQ(a[i].sumMamoryat, b[i].sumMamoryat) << i;
        EXPECT_EQ(a[i].sumDelay, b[i].sumDelay) << i;
        EXPECT_EQ(a[i].sumGhayeb, b[i].sumGhayeb) << i;
        EXPECT_EQ(a[i].avgIn1, b[i].avgIn1) << i;
    }
}

TEST_F(CopyDatabaseTest, SqliteToPostgresAndBackKeepsEveryRowAndTheCalculation)
{
    ScratchDatabase embedded(TestEngine::SQLite), server(TestEngine::PostgreSQL), back(TestEngine::SQLite);
    db::Database source = embedded.open();
    demo::DemoOptions o;
    o.employees = 8;
    o.firstDay = JalaliToDayNumber("1403/02/01");
    o.lastDay = JalaliToDayNumber("1403/02/31");
    demo::GenerateDemo(source, o);
    source.exec("UPDATE IOPERSONELS SET PERSONELSTARIKHTARK = NULL, PERSONELSTARIKHESTEKHDAM = '1390/01/01'");
    const QList<reports::PersonTotals> original = Calculate(source);
    ASSERT_FALSE(original.isEmpty());

    const std::atomic<bool> never{false};
    // Copies to the server, then copies from the server into a second embedded database.
    const CopyReport there = CopyDatabase(source, server.connectionString(), never);
    db::Database onServer = server.open();
    const CopyReport again = CopyDatabase(onServer, back.connectionString(), never);
    db::Database returned = back.open();

    // For each table, the server received the source's row count, and the returned copy received
    // that same count.
    ASSERT_EQ(there.tables.size(), again.tables.size());
    for (size_t i = 0; i < there.tables.size(); ++i) {
        EXPECT_EQ(there.tables[i].source, there.tables[i].target) << there.tables[i].table.toStdString();
        EXPECT_EQ(again.tables[i].target, there.tables[i].source) << there.tables[i].table.toStdString();
    }
    EXPECT_GT(there.rows, 0);
    // The stored results read the same, and a new calculation on each copy
    // gives them again.
    calc::WorkSelection s
        = calc::ResolveSelection(returned, "1403/02/01", "1403/02/31", calc::PersonScope::everyone());
    // Stored results read back from the returned copy must equal the original before any new
    // calculation.
    ExpectSameTotals(reports::LoadPersonTotals(returned, s), original);
    ExpectSameTotals(Calculate(onServer), original);
    ExpectSameTotals(Calculate(returned), original);
    // New rows on the copies get keys after the copied ones.
    for (db::Database* copy : {&onServer, &returned})
        EXPECT_NO_THROW(copy->exec("INSERT INTO IOGROUPS (GROUPSNAME) VALUES ('تازه')"));
}

TEST_F(CopyDatabaseTest, RefusesATargetWithDataAndTheDatabaseItself)
{
    ScratchDatabase embedded(TestEngine::SQLite), server(TestEngine::PostgreSQL);
    db::Database source = embedded.open();
    AddPerson(source, 1, "الف");
    db::Database target = server.open();
    AddPerson(target, 9, "موجود");
    const std::atomic<bool> never{false};
    try {
        // The server already holds person 9, so the copy is refused and that row stays.
        CopyDatabase(source, server.connectionString(), never);
        FAIL() << "copied over data";
    } catch (const UserError& e) {
        EXPECT_EQ(e.message(), kCopyTargetNotEmpty);
    }
    EXPECT_EQ(LastNames(target), QStringList{"موجود"});
    // Copying a database onto its own connection string is refused as well.
    EXPECT_THROW(CopyDatabase(source, embedded.connectionString(), never), UserError);
}

} // namespace
} // namespace qelvan::backup
