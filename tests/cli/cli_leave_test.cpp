/*
 * Runs the command-line program in-process against a scratch database to check leave, mission and
 * punch commands end to end. The fixture seeds one employee, one leave kind and one mission kind
 * with plain SQL; each test then drives commands through cli and reads the tables back with count.
 * Refused records must exit 1, print a known message first on standard error and store nothing.
 * Wrong usage exits 2. Listing, JSON output and deletion that needs --yes are checked as well.
 */
#include "cli_runner.h"
#include "masterdata/leave_records.h"
#include "punches/punch_records.h"
#include "support/test_database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace qelvan {
namespace {

using testing::EngineTest;
using testing::runCli;

class CliLeaveTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A skipped engine has no scratch database to seed, so setup must stop here.
        if (IsSkipped())
            return;
        // The rows go in through SQL rather than the program, so the tests depend only on the
        // commands they exercise.
        db::Database db = scratch().open();
        db.exec("INSERT INTO IOPERSONELS (PERSONELSCODE, PERSONELSFIRSTNAME, PERSONELSLASTNAMES) VALUES "
                "('00000123', 'سارا', 'احمدي')");
        db.exec("INSERT INTO IOMORKHASIKIND (MORKHASIKINDNAME, IsMahdod, unit, permitTime, permitQty) VALUES "
                "('استحقاقي', 2, 2, 100000, 1000)");
        db.exec("INSERT INTO IOMAMORIYATKIND (MAMORIYATKINDCODE, MAMORIYATKINDNAME) VALUES ('1', 'اداري')");
    }

    testing::CliResult cli(QStringList args)
    {
        // Every command gets the scratch database's connection string ahead of its own arguments.
        return runCli(QStringList{"--db", scratch().connectionString()} + args);
    }

    int count(const QString& sql)
    {
        db::Database db = scratch().open();
        QSqlQuery q(db.sql());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        // An empty result gives -1, which no expected count uses, so a missing row fails the
        // comparison instead of passing as zero.
        return q.next() ? q.value(0).toInt() : -1;
    }
};

TEST_P(CliLeaveTest, ARefusedRecordExitsOneWithTheMessageAndStoresNothing)
{
    // The code is found padded to eight characters, as the cards are.
    const auto first = cli({"leave", "add", "--person", "123", "--kind", "1", "--from", "1403/02/05", "--to",
        "1403/02/06", "--note", "سفر"});
    // This stored leave, 1403/02/05 to 1403/02/06, is what the first refused case overlaps.
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    struct Case {
        QStringList args;
        const char* message;
    };
    // Each case breaks one rule while the rest stay valid: a span 02/01–02/20 that encloses the
    // stored leave, a person with no card, kind 7 beside the one stored kind, from after to,
    // mission kind 3, hour 25, and a punch for an unknown card.
    const Case refused[] = {
        {{"leave", "add", "--person", "123", "--kind", "1", "--from", "1403/02/01", "--to", "1403/02/20"},
            masterdata::kLeaveOverlapMessage},
        {{"leave", "add", "--person", "999", "--kind", "1", "--from", "1403/03/01"},
            masterdata::kNoPersonMessage},
        {{"leave", "add", "--person", "123", "--kind", "7", "--from", "1403/03/01"},
            masterdata::kNoLeaveKindMessage},
        {{"leave", "add", "--person", "123", "--kind", "1", "--from", "1403/03/05", "--to", "1403/03/01"},
            masterdata::kDateOrderMessage},
        {{"mission", "add", "--person", "123", "--kind", "3", "--from", "1403/03/01"},
            masterdata::kNoMissionKindMessage},
        {{"punch", "add", "--person", "123", "--date", "1403/02/05", "--time", "25:10"},
            punches::kWrongPunchTimeMessage},
        {{"punch", "add", "--person", "999", "--date", "1403/02/05", "--time", "08:00"},
            punches::kNoCardMessage},
    };
    for (const Case& c : refused) {
        const auto r = cli(c.args);
        EXPECT_EQ(r.status, 1) << c.args.join(' ').toStdString();
        // Only the start is compared, so the program may add detail after the stored message.
        EXPECT_TRUE(r.err.startsWith(c.message)) << r.err.toStdString();
    }
    // Only the leave from the start of the test exists, so none of the refused commands wrote a
    // row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM IOMORKHASI"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM IOMAMORYAT"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM IOFILERECORD"), 0);
    // Half of an hourly record is wrong usage.
    EXPECT_EQ(cli({"leave", "add", "--person", "123", "--kind", "1", "--from", "1403/03/01", "--from-time",
                      "08:00"})
                  .status,
        2);
}

TEST_P(CliLeaveTest, RecordsAreListedAndDeletedOnlyWhenConfirmed)
{
    // The full eight-character code and the short form "123" name the same person.
    ASSERT_EQ(cli({"mission", "add", "--person", "00000123", "--kind", "1", "--from", "1403/02/10",
                      "--from-time", "09:00", "--to-time", "11:30"})
                  .status,
        0);
    ASSERT_EQ(cli({"mission", "add", "--person", "123", "--kind", "1", "--from", "1403/03/01"}).status, 0);
    // The filter covers month 02 only, so the 1403/03/01 mission is left out and one row remains.
    const auto listed
        = cli({"--json", "mission", "list", "--person", "123", "--from", "1403/02/01", "--to", "1403/02/31"});
    ASSERT_EQ(listed.status, 0) << listed.err.toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(listed.out.toUtf8()).array();
    ASSERT_EQ(rows.size(), 1);
    const QJsonObject row = rows[0].toObject();
    EXPECT_EQ(row["kindName"].toString(), "اداري");
    // The name is the last name followed by the first name.
    EXPECT_EQ(row["name"].toString(), "احمدي سارا");
    EXPECT_TRUE(row["hourly"].toBool());
    EXPECT_EQ(row["fromTime"].toString(), "09:00");
    // A record with no --to ends on its start day.
    EXPECT_EQ(row["to"].toString(), "1403/02/10");

    const QString id = QString::number(row["id"].toInt());
    // Without --yes the command exits 2, and the count that follows shows nothing was deleted.
    EXPECT_EQ(cli({"mission", "delete", id}).status, 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM IOMAMORYAT"), 2);
    EXPECT_EQ(cli({"mission", "delete", id, "--yes"}).status, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM IOMAMORYAT"), 1);
    // The id is already gone, so a repeated delete is a refusal (1), not a usage error.
    EXPECT_EQ(cli({"mission", "delete", id, "--yes"}).status, 1);
}

TEST_P(CliLeaveTest, AManualPunchIsMarkedEdited)
{
    // The hour "8:05" is given without a leading zero; the row check below expects it stored as
    // "08:05".
    const auto added = cli({"--json", "punch", "add", "--person", "123", "--date", "1403/02/05", "--time",
        "8:05", "--mode", "1"});
    ASSERT_EQ(added.status, 0) << added.err.toStdString();
    // IOUPDATET = 1 marks the punch as entered by hand, and SETIOMODE holds the --mode value.
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM IOFILERECORD WHERE CARDNO = '00000123' AND IOSDATE = '1403/02/05' AND "
              "IOTIME = '08:05' AND IOUPDATET = 1 AND SETIOMODE = 1"),
        1);
    const auto listed = cli({"punch", "list", "--person", "123"});
    // The plain listing has tab-separated columns: id, card, name, date, time, a mode label and an
    // edited label.
    EXPECT_EQ(listed.out, "1\t00000123\tاحمدي سارا\t1403/02/05\t08:05\tمرخصي\tاصلاح شده\n");
    // Mode 3 is rejected as usage (exit 2), not as a refused record.
    EXPECT_EQ(
        cli({"punch", "add", "--person", "123", "--date", "1403/02/05", "--time", "08:00", "--mode", "3"})
            .status,
        2);
    // The id comes from the JSON object that the --json add printed.
    const QString id = QString::number(QJsonDocument::fromJson(added.out.toUtf8()).object()["id"].toInt());
    EXPECT_EQ(cli({"punch", "delete", id, "--yes"}).status, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM IOFILERECORD"), 0);
}

QELVAN_INSTANTIATE_ENGINES(CliLeaveTest);

} // namespace
} // namespace qelvan
