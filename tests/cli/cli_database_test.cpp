/*
 * Runs the command-line database commands against a scratch database: init and upgrade, setting up
 * a fresh office whose Nowruz days count as holidays, user management, reference lists, and
 * reading the connection string from a file. Passwords are never passed as arguments but in files
 * the fixture writes, one new file per call. Some checks also open the database directly to insert
 * rows or read the results of a calculation.
 */
#include "cli_runner.h"
#include "db/database.h"
#include "support/test_database.h"

#include <QSqlQuery>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qelvan {
namespace {

using testing::EngineTest;
using testing::runCli;

class CliDatabaseTest : public EngineTest {
protected:
    // The password and a newline go into a file named from a running counter in the fixture's
    // temporary directory, so files written by one test never overwrite each other.
    QString passwordFile(const QString& password)
    {
        const QString path = QDir(dir_.path()).filePath("pw" + QString::number(++files_));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(password.toUtf8() + "\n");
        return path;
    }
    QStringList withDb(QStringList args) const { return QStringList{"--db", scratch_db()} + args; }
    // withDb is const but scratch() is not, hence the const_cast.
    QString scratch_db() const { return const_cast<CliDatabaseTest*>(this)->scratch().connectionString(); }

private:
    QTemporaryDir dir_;
    int files_ = 0;
};

TEST_P(CliDatabaseTest, InitCreatesOnceAndUpgradeFindsNothingToDo)
{
    const auto first = runCli(withDb({"init", "--admin", "boss", "--password-file", passwordFile("pw-1")}));
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains("بانک اطلاعاتي ايجاد شد")) << first.out.toStdString();
    EXPECT_TRUE(first.out.contains("کاربر مدير ايجاد شد: boss"));

    // Once users exist, init creates nothing, asks for no password and says the database is
    // already there.
    const auto second = runCli(withDb({"init"})); // users exist: no password asked
    EXPECT_EQ(second.status, 0) << second.err.toStdString();
    EXPECT_TRUE(second.out.contains("بانک اطلاعاتي موجود است"));
    EXPECT_FALSE(second.out.contains("کاربر مدير"));

    const auto upgrade = runCli(withDb({"--json", "upgrade"}));
    EXPECT_EQ(upgrade.status, 0);
    // Right after init the upgrade finds nothing to add, so its "added" array is empty.
    EXPECT_TRUE(QJsonDocument::fromJson(upgrade.out.toUtf8()).object()["added"].toArray().isEmpty());
}

// A fresh office from the command line: the standard kinds, the year's
// calendar with its official holidays and a shift, so that a calculation over
// Nowruz counts its days as holidays with nothing set up by hand.
TEST_P(CliDatabaseTest, InitSetsUpAFreshOfficeWhoseNowruzIsAHoliday)
{
    const auto init = runCli(withDb({"init", "--password-file", passwordFile("pw-1"), "--organisation",
        "دفتر نمونه", "--year", "1404", "--thursday", "half", "--shift", "08:00-16:00"}));
    ASSERT_EQ(init.status, 0) << init.err.toStdString();
    EXPECT_TRUE(init.out.contains("تقويم سال 1404")) << init.out.toStdString();
    EXPECT_TRUE(init.out.contains("نوع مرخصي: استحقاقي"));

    {
        db::Database db = scratch().open();
        db.exec("INSERT INTO IOPERSONELS (PERSONELSCODE, PERSONELSFIRSTNAME, PERSONELSLASTNAMES, "
                "PERSONELSTARIKHESTEKHDAM) VALUES ('00000001', 'علي', 'رضايي', '1400/01/01')");
        // Every row of IOPERSONELS, here only the one just inserted, is put on shift 1 so that the
        // calculation has someone to count.
        db.exec("INSERT INTO IOSHIFPERSONEL (SHIFT_NO, PERSONELSID) SELECT 1, PERSONELSID FROM IOPERSONELS");
    }
    const auto calc = runCli(withDb({"--quiet", "calc", "--from", "1404/01/01", "--to", "1404/01/06"}));
    ASSERT_EQ(calc.status, 0) << calc.err.toStdString() << calc.out.toStdString();
    db::Database db = scratch().open();
    // Returns the DayType of the report row for a date, or -1 when the calculation wrote no row;
    // the first four Nowruz days must read 1 and the fifth day 0.
    const auto dayType = [&db](const char* date) {
        QSqlQuery q = db.prepare("SELECT DayType FROM IOFILEREPORT WHERE Date = ?");
        q.addBindValue(QString(date));
        db::Database::run(q);
        return q.next() ? q.value(0).toInt() : -1;
    };
    for (const char* nowruz : {"1404/01/01", "1404/01/02", "1404/01/03", "1404/01/04"})
        EXPECT_EQ(dayType(nowruz), 1) << nowruz;
    EXPECT_EQ(dayType("1404/01/05"), 0);

    // An office set up by hand is told what is missing, and the upgrade adds it on request only.
    db.exec("DELETE FROM IOMAMORIYATKIND");
    // With the mission kinds deleted, a plain upgrade only names --standard-sets on standard error
    // and adds nothing; the count stays 0 until that option is given, and then two kinds are
    // added.
    const auto told = runCli(withDb({"upgrade"}));
    EXPECT_TRUE(told.err.contains("--standard-sets")) << told.err.toStdString();
    EXPECT_EQ(dayType("1404/01/05"), 0);
    const auto missions = [&db] {
        QSqlQuery q = db.prepare("SELECT COUNT(*) FROM IOMAMORIYATKIND");
        db::Database::run(q);
        return q.next() ? q.value(0).toInt() : -1;
    };
    EXPECT_EQ(missions(), 0);
    const auto added = runCli(withDb({"upgrade", "--standard-sets"}));
    EXPECT_TRUE(added.out.contains("نوع ماموريت")) << added.out.toStdString();
    EXPECT_EQ(missions(), 2);

    // An unknown --thursday value is refused with 1 and a message that mentions half.
    const auto wrong = runCli(withDb({"init", "--thursday", "sometimes"}));
    EXPECT_EQ(wrong.status, 1);
    EXPECT_TRUE(wrong.err.contains("half")) << wrong.err.toStdString();
}

TEST_P(CliDatabaseTest, UsersAddListAndPassword)
{
    ASSERT_EQ(runCli(withDb({"init", "--password-file", passwordFile("a")})).status, 0);
    EXPECT_EQ(runCli(withDb({"user", "add", "clerk", "--rights", "InOut,Morakhasi", "--password-file",
                         passwordFile("b")}))
                  .status,
        0);
    // User names are compared without regard to case, so CLERK duplicates clerk.
    const auto dup = runCli(withDb({"user", "add", "CLERK", "--password-file", passwordFile("c")}));
    EXPECT_EQ(dup.status, 1);
    EXPECT_EQ(dup.err.trimmed(), "نام کاربري تکراري است");
    EXPECT_EQ(runCli(withDb({"user", "add", "x", "--rights", "Everything"})).status, 2);

    const auto list = runCli(withDb({"--json", "user", "list"}));
    const QJsonArray users = QJsonDocument::fromJson(list.out.toUtf8()).array();
    ASSERT_EQ(users.size(), 2);
    // The administrator from init comes first and the clerk second; right names given on the
    // command line map to the Access keys in the JSON, as InOut does to AccessInOut.
    const QJsonObject clerk = users[1].toObject();
    EXPECT_EQ(clerk["name"].toString(), "clerk");
    EXPECT_TRUE(clerk["rights"].toObject()["AccessInOut"].toBool());
    EXPECT_FALSE(clerk["rights"].toObject()["AccessUsers"].toBool());

    EXPECT_EQ(runCli(withDb({"user", "passwd", "clerk", "--password-file", passwordFile("new")})).status, 0);
    EXPECT_EQ(runCli(withDb({"user", "passwd", "ghost", "--password-file", passwordFile("new")})).status, 1);

    // Setting rights replaces them: after SMS is given, InOut is no longer set.
    EXPECT_EQ(runCli(withDb({"user", "rights", "clerk", "--rights", "SMS"})).status, 0);
    const auto changed = runCli(withDb({"--json", "user", "list"}));
    const QJsonObject rights
        = QJsonDocument::fromJson(changed.out.toUtf8()).array()[1].toObject()["rights"].toObject();
    EXPECT_TRUE(rights["AccessSMS"].toBool());
    EXPECT_FALSE(rights["AccessInOut"].toBool());
    EXPECT_EQ(runCli(withDb({"user", "delete", "clerk"})).status, 2); // asks for --yes
    EXPECT_EQ(runCli(withDb({"user", "delete", "clerk", "--yes"})).status, 0);
    // A second delete finds no such user, and the message carries the name on its next line.
    EXPECT_EQ(runCli(withDb({"user", "delete", "clerk", "--yes"})).err.trimmed(),
        "کاربري با اين نام وجود ندارد\nclerk");
}

TEST_P(CliDatabaseTest, ReferenceListsThroughTheEditorsService)
{
    const auto added = runCli(withDb({"reference", "units", "add", "--name", " مالي ", "--code", "12"}));
    ASSERT_EQ(added.status, 0) << added.err.toStdString();
    // The new id is the last space-separated word of add's output.
    const QString id = added.out.trimmed().section(' ', -1);
    const auto noName = runCli(withDb({"reference", "units", "add", "--code", "13"}));
    EXPECT_EQ(noName.status, 1);
    EXPECT_EQ(noName.err.trimmed(), "واحد سازماني را وارد نماييد");
    EXPECT_EQ(runCli(withDb({"reference", "units", "update", id, "--name", "اداري"})).status, 0);
    EXPECT_EQ(runCli(withDb({"reference", "units"})).out, id + "\tاداري\t12\n");
    EXPECT_EQ(runCli(withDb({"reference", "units", "update", "999", "--name", "x"})).status, 1);
    EXPECT_EQ(runCli(withDb({"reference", "nothing"})).status, 2);
    EXPECT_EQ(runCli(withDb({"reference", "units", "delete", id, "--yes"})).status, 0);
    EXPECT_TRUE(runCli(withDb({"reference", "units", "list"})).out.isEmpty());
    // Without --db, reference alone prints each list name with its table, such as units with
    // IOVAHEDS.
    EXPECT_TRUE(runCli({"reference"}).out.contains("units\tIOVAHEDS"));
}

TEST_P(CliDatabaseTest, TheConnectionStringCanComeFromAFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("conn");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(scratch_db().toUtf8() + "\n");
    }
    // With a file only its owner can read, the @path form is read without a warning, so standard
    // error stays empty.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const auto quiet = runCli({"--db", "@" + path, "--json", "upgrade"});
    EXPECT_EQ(quiet.status, 0) << quiet.err.toStdString();
    EXPECT_TRUE(quiet.err.isEmpty()) << quiet.err.toStdString();

#ifndef _WIN32
    // On systems other than Windows, a group-readable file still works but draws a warning first;
    // the option is given here in the --db=@path form.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    const auto warned = runCli({"--db=@" + path, "upgrade"});
    EXPECT_EQ(warned.status, 0) << warned.err.toStdString();
    EXPECT_TRUE(warned.err.startsWith("هشدار: فايل رشته اتصال")) << warned.err.toStdString();
#endif

    const auto missing = runCli({"--db", "@" + dir.filePath("missing"), "upgrade"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.startsWith("فايل رشته اتصال خوانده نشد")) << missing.err.toStdString();
}

TEST(CliDatabase, InitWithoutAPasswordFails)
{
    QTemporaryDir dir;
    // This test is not parameterised: it uses a SQLite file in a temporary directory, and a
    // password file that does not exist stops init with 1.
    const auto r = runCli({"--db", "Provider=SQLite;Data Source=" + dir.filePath("x.sqlite"), "init",
        "--password-file", dir.filePath("missing")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.startsWith("فايل رمز عبور خوانده نشد"));
}

QELVAN_INSTANTIATE_ENGINES(CliDatabaseTest);

} // namespace
} // namespace qelvan
