/*
 * Drives the command-line tool's demo, calc, balances, settle and hourly commands and checks their
 * exit statuses, printed rows and JSON. Every call goes through the fixture's cli, which points
 * --db at the test's scratch database, so each test fills it with demo data first and then
 * calculates over it. Exit 0 means done, 1 a refused request with its Persian message on standard
 * error, and 2 a misuse of the options.
 */
#include "cli_runner.h"
#include "support/test_database.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace qelvan {
namespace {

using testing::EngineTest;
using testing::runCli;

class CliCalcTest : public EngineTest {
protected:
    testing::CliResult cli(QStringList args)
    {
        return runCli(QStringList{"--db", scratch().connectionString()} + args);
    }
};

TEST_P(CliCalcTest, DemoThenCalculation)
{
    const auto demo = cli(
        {"--json", "demo", "--employees", "12", "--from", "1403/07/01", "--to", "1403/07/07", "--seed", "3"});
    ASSERT_EQ(demo.status, 0) << demo.err.toStdString();
    const QJsonObject made = QJsonDocument::fromJson(demo.out.toUtf8()).object();
    EXPECT_EQ(made["employees"].toInt(), 12);
    EXPECT_GT(made["punches"].toInt(), 100);

    const auto again = cli({"demo", "--employees", "3", "--from", "1403/07/01", "--to", "1403/07/07"});
    // demo fills only an empty organisation, so a second run into the one just filled is refused
    // with 1.
    EXPECT_EQ(again.status, 1); // only into an empty organisation

    const auto run = cli({"calc", "--from", "1403/07/01", "--to", "1403/07/07"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.endsWith("عمليات به پايان رسيد\n"));
    // The last line is the completion message, so it is dropped and only the result rows, four
    // tab-separated fields each, are checked.
    QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    lines.removeLast();
    for (const QString& line : lines)
        EXPECT_EQ(line.count('\t'), 3) << line.toStdString(); // code, name, date, text

    const auto json = cli({"--json", "calc", "--from", "1403/07/01", "--to", "1403/07/07", "--group", "1"});
    EXPECT_EQ(json.status, 0);
    EXPECT_GT(QJsonDocument::fromJson(json.out.toUtf8()).object()["rows"].toInt(), 0);
}

TEST_P(CliCalcTest, WrongSelectionsAreRefused)
{
    ASSERT_EQ(cli({"demo", "--employees", "2", "--from", "1403/07/01", "--to", "1403/07/02"}).status, 0);
    struct Case {
        QStringList args;
        int status;
        const char* message;
    };
    // Bad dates and an unknown person are refused with 1 and a message, while a non-numeric
    // person, or a person and a group together, are usage errors with 2 and no message checked.
    const Case cases[] = {
        {{"calc", "--from", "1403/07/01"}, 1, "لطفا مقدار از تاريخ و تا تاريخ را تعيين نماييد"},
        {{"calc", "--from", "1403/07/05", "--to", "1403/07/01"}, 1, "از تاريخ بعد از تا تاريخ است"},
        {{"calc", "--from", "1403/07/01", "--to", "1403/13/01"}, 1, "تاريخ اشتباه است"},
        {{"calc", "--from", "1403/07/01", "--to", "1403/07/02", "--person", "99"}, 1,
            "کارمندي با اين شناسه وجود ندارد"},
        {{"calc", "--from", "1403/07/01", "--to", "1403/07/02", "--person", "x"}, 2, nullptr},
        {{"calc", "--from", "1403/07/01", "--to", "1403/07/02", "--person", "1", "--group", "1"}, 2, nullptr},
    };
    for (const Case& c : cases) {
        const auto r = cli(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.join(' ').toStdString();
        if (c.message) {
            EXPECT_EQ(r.err.split('\n').first(), c.message) << r.err.toStdString();
        }
    }
}

QELVAN_INSTANTIATE_ENGINES(CliCalcTest);

} // namespace
} // namespace qelvan

namespace qelvan {
namespace {

TEST_P(CliCalcTest, BalancesSettlementAndHourlySpans)
{
    ASSERT_EQ(cli({"demo", "--employees", "3", "--from", "1403/07/01", "--to", "1403/07/10"}).status, 0);
    const auto balances = cli({"balances", "--to", "1403/07/10", "--person", "1"});
    EXPECT_EQ(balances.status, 0) << balances.err.toStdString();
    // Person 1 of the demo data has the code 00001001, which opens the first balance row.
    EXPECT_TRUE(balances.out.startsWith("00001001\t")) << balances.out.toStdString();
    EXPECT_TRUE(balances.out.endsWith("محاسبات انجام شد\n"));

    const auto unconfirmed = cli({"settle", "--to", "1403/07/10"});
    // Without --yes, settle asks for confirmation on standard error and stops with 2; with it, the
    // JSON reports at least one settled row.
    EXPECT_EQ(unconfirmed.status, 2);
    EXPECT_TRUE(unconfirmed.err.contains("آيا مطمئن هستيد؟"));
    const auto settled = cli({"--json", "settle", "--to", "1403/07/10", "--yes"});
    EXPECT_EQ(settled.status, 0) << settled.err.toStdString();
    EXPECT_GE(QJsonDocument::fromJson(settled.out.toUtf8()).object()["settled"].toInt(), 1);

    const auto hourly = cli({"hourly", "--from", "1403/07/01", "--to", "1403/07/10", "--group", "1"});
    EXPECT_EQ(hourly.status, 0) << hourly.err.toStdString();
    EXPECT_TRUE(hourly.out.endsWith("عمليات به پايان رسيد\n"));
    EXPECT_EQ(cli({"hourly", "--from", "1403/07/01", "--to", "1403/07/10", "--limited"}).status, 0);
}

} // namespace
} // namespace qelvan
