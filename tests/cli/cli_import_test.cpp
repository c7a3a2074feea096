/*
 * Feeds punch log files to the command-line import command and checks what it stores, refuses and
 * reports. Each refused line is named on standard error with its line number and reason, and a
 * summary counts read, stored, duplicate and refused lines; an import that stores nothing exits 1.
 * Logs come from the shared test data directory or are written by the fixture into its own
 * temporary directory, one new file per call.
 */
#include "cli_runner.h"
#include "support/test_database.h"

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

const QString kData = QELVAN_TEST_DATA "/punches/";

class CliImportTest : public EngineTest {
protected:
    testing::CliResult cli(QStringList args)
    {
        return runCli(QStringList{"--db", scratch().connectionString()} + args);
    }

    // A log file of this test's own.
    QString file(const QByteArray& content)
    {
        // The running counter gives each call in a test its own log file.
        const QString path = dir_.filePath(QString("log%1.txt").arg(++files_));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }

    // Imports a layout E file with no marker cards set.
    testing::CliResult importE(const QByteArray& content, QStringList more = {})
    {
        return cli(QStringList{"import", "--device-type", "T40Face", "--file", file(content), "--leave-card",
                       "0", "--mission-card", "0"}
            + more);
    }

private:
    QTemporaryDir dir_;
    int files_ = 0;
};

TEST_P(CliImportTest, StoresOnceAndSaysWhatItDid)
{
    const QStringList import{"import", "--device-type", "Lotus", "--file", kData + "layout_b.txt",
        "--leave-card", "99999998", "--mission-card", "99999999"};
    const auto first = cli(import);
    EXPECT_EQ(first.status, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains("ثبت شده: 6")) << first.out.toStdString();
    EXPECT_TRUE(first.out.endsWith("اطلاعات ثبت گرديد\n"));
    // The lines not stored are named, each with its reason.
    EXPECT_TRUE(first.err.contains("سطر 7 رد شد: شماره کارت صفر است")) << first.err.toStdString();
    EXPECT_TRUE(first.err.contains("سطر 8 رد شد: شماره رکورد خالي است"));
    EXPECT_TRUE(first.err.contains("سطر 9 رد شد: زمان تردد خوانده نشد: garbage"));

    // Nothing new is no failure, but it is not reported as stored either.
    const auto again = cli(import);
    EXPECT_EQ(again.status, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.contains("ثبت شده: 0، تکراري: 6")) << again.out.toStdString();
    EXPECT_FALSE(again.out.contains("اطلاعات ثبت گرديد"));
}

TEST_P(CliImportTest, DryRunAndWrongInput)
{
    // A dry run prints each punch as code, Jalali date, time and a note; a punch by the leave card
    // 99999998 carries the leave note.
    const auto dry = cli({"import", "--device-type", "T40Face", "--file", kData + "layout_e.txt", "--dry-run",
        "--leave-card", "99999998"});
    EXPECT_EQ(dry.status, 0) << dry.err.toStdString();
    EXPECT_TRUE(dry.out.startsWith("00000123\t1402/02/17\t08:04\t\n")) << dry.out.toStdString();
    EXPECT_TRUE(dry.out.contains("00000123\t1402/02/17\t10:00\tمرخصي\n"));
    // The wrong date of line 7 is refused and line 8 is still read.
    EXPECT_TRUE(dry.err.contains("سطر 7 رد شد: تاريخ اشتباه است")) << dry.err.toStdString();
    EXPECT_TRUE(dry.out.endsWith("00000126\t1402/02/17\t09:00\t\n"));

    // DF05 on this file and a file that does not exist both exit 1; leaving out --device-type is a
    // usage error with 2.
    EXPECT_EQ(cli({"import", "--device-type", "DF05", "--file", kData + "layout_e.txt"}).status, 1);
    const auto missing = cli({"import", "--device-type", "T40Face", "--file", kData + "nothing.txt"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.startsWith("فايل تخليه خوانده نشد"));
    EXPECT_EQ(cli({"import", "--file", kData + "layout_e.txt"}).status, 2);

    // A range is read as every command reads a period: nothing is stored from a wrong one.
    struct Case {
        const char* from;
        const char* to;
        const char* message;
    };
    // A period given in Gregorian dates is refused by its year, and an empty end date asks for
    // both dates.
    const Case periods[] = {
        {"1402/13/01", "1402/02/20", "تاريخ اشتباه است"},
        {"1402/02/20", "1402/02/01", "از تاريخ بعد از تا تاريخ است"},
        {"2023/05/01", "2023/05/30", "سال 2023 سال شمسي نيست"},
        {"1402/02/01", "", "لطفا مقدار از تاريخ و تا تاريخ را تعيين نماييد"},
    };
    for (const Case& c : periods) {
        const auto r = cli({"import", "--device-type", "T40Face", "--file", kData + "layout_e.txt", "--from",
            c.from, "--to", c.to});
        EXPECT_EQ(r.status, 1) << c.from;
        EXPECT_TRUE(r.err.startsWith(c.message)) << r.err.toStdString();
        EXPECT_FALSE(r.out.contains("اطلاعات ثبت گرديد"));
    }
}

TEST_P(CliImportTest, TheDuplicateWindowIsHoursAndMinutes)
{
    // A window must be two ASCII digits, a colon and two more, with hours below 24 and minutes
    // below 60; single digits, seconds, signs, Persian digits and the empty string all exit 2 and
    // print nothing on standard output.
    for (const char* wrong : {"zz", "", "8:01", "00:1", "24:00", "00:60", "00:01:00", "-0:01", "۰۰:۰۱"}) {
        SCOPED_TRACE(wrong);
        const auto r = importE("123\t2023-05-07 08:00:00\t1\n", {"--dup-window", wrong});
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.startsWith("محدوده زمان تکراري بايد به شکل HH:MM باشد")) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        // A terminal's download reads the window alike, before it opens the terminal.
        const auto download = cli({"terminal", "download", "1", "--dup-window", wrong});
        EXPECT_EQ(download.status, 2);
        EXPECT_TRUE(download.err.startsWith("محدوده زمان تکراري بايد به شکل HH:MM باشد"))
            << download.err.toStdString();
    }
    // The window is applied: 08:04 is within five minutes of 08:00, 08:06 is not.
    const auto r = importE("123\t2023-05-07 08:00:00\t1\n123\t2023-05-07 08:04:00\t1\n"
                           "123\t2023-05-07 08:06:00\t1\n",
        {"--dup-window", "00:05"});
    // 08:06 is only two minutes after the duplicate 08:04 but six after the stored 08:00, and it
    // is stored, so a dropped duplicate does not stretch the window.
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("ثبت شده: 2، تکراري: 1")) << r.out.toStdString();
}

// An import that has nothing to store fails and says why; the refused lines
// are named on standard error and listed in --json output.
TEST_P(CliImportTest, NothingToStoreFails)
{
    // The literal is split after \x00 because a hex escape takes every hex digit that follows, and
    // "\x003" would be one character of value 3; this way the NUL is followed by a separate '3'.
    static const char kAllRefused[] = "123\t0302-05-07 08:00:00\t1\n"
                                      "\t2023-05-07 08:00:00\t1\n"
                                      "12\x00"
                                      "3\t2023-05-07 08:00:00\t1\n";
    // Subtracting one keeps the embedded NUL and drops only the terminator; a QByteArray built
    // from the pointer alone would stop at the NUL.
    const QByteArray allRefused(kAllRefused, sizeof kAllRefused - 1); // with its NUL
    const auto r = importE(allRefused);
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.out.contains("اطلاعات ثبت گرديد")) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains("هيچ ترددي از فايل خوانده نشد و 3 سطر رد شد")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("سطر 1 رد شد: سال 0302")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("سطر 2 رد شد: شماره کارت خالي است"));
    // The message shows the NUL escaped as \x00; the doubled backslash is the C++ spelling of one
    // backslash.
    EXPECT_TRUE(r.err.contains("سطر 3 رد شد: شماره کارت بايد فقط رقم باشد: 12\\x003"));

    const auto json = runCli({"--db", scratch().connectionString(), "--json", "import", "--device-type",
        "T40Face", "--file", file(allRefused), "--leave-card", "0", "--mission-card", "0"});
    EXPECT_EQ(json.status, 1);
    const QJsonObject summary = QJsonDocument::fromJson(json.out.toUtf8()).object();
    // The default of -1 makes a missing "stored" key fail rather than read as 0.
    EXPECT_EQ(summary["stored"].toInt(-1), 0) << json.out.toStdString();
    const QJsonArray refused = summary["refused"].toArray();
    ASSERT_EQ(refused.size(), 3);
    EXPECT_EQ(refused[1].toObject()["line"].toInt(), 2);
    EXPECT_EQ(refused[1].toObject()["reason"].toString(), "شماره کارت خالي است");

    // An empty file and a file whose only punch lies outside --from and --to also exit 1, each
    // with its own message.
    const auto empty = importE("");
    EXPECT_EQ(empty.status, 1);
    EXPECT_TRUE(empty.err.contains("هيچ ترددي در فايل نبود")) << empty.err.toStdString();

    const auto outside
        = importE("123\t2023-05-07 08:00:00\t1\n", {"--from", "1402/03/01", "--to", "1402/03/31"});
    EXPECT_EQ(outside.status, 1);
    EXPECT_TRUE(outside.err.contains("در محدوده تاريخ نبود")) << outside.err.toStdString();
    EXPECT_FALSE(outside.out.contains("اطلاعات ثبت گرديد"));
}

// One bad line among good ones: the good ones are stored, once.
TEST_P(CliImportTest, ABadLineDoesNotCostTheOthers)
{
    const auto r = importE("123\t2023-05-07 8:04:00\t1\r"
                           "124\t1403-12-30 08:00\t\r"
                           "125\t2023/05/07 0302\t1\r"
                           "123\t2023-05-07 08:04:30\t1\r"
                           "126\t2023-05-07 09:00:00\t1\r");
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // "8:04" and "08:04:30" are the same minute: one punch.
    EXPECT_TRUE(r.out.contains("خوانده شده: 4، ثبت شده: 3، تکراري: 1، ثبت نشده: 0، سطر رد شده: 1"))
        << r.out.toStdString();
    EXPECT_TRUE(r.err.contains("سطر 3 رد شد")) << r.err.toStdString();
    EXPECT_TRUE(r.out.endsWith("اطلاعات ثبت گرديد\n"));
}

QELVAN_INSTANTIATE_ENGINES(CliImportTest);

} // namespace
} // namespace qelvan
