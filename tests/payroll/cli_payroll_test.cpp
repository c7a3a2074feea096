/*
 * End-to-end tests of the command-line payroll commands on each engine. The standard fixture is
 * written over one connection, which is closed before runCli opens its own from the connection
 * string. The test checks the JSON sheet, the CSV and workbook outputs, and the payroll-table
 * commands.
 */
#include "cli/cli_runner.h"
#include "payroll_fixture.h"
#include "support/test_database.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qelvan::payroll {
namespace {

using qelvan::testing::EngineTest;
using qelvan::testing::runCli;

class CliPayrollTest : public EngineTest { };

TEST_P(CliPayrollTest, SheetAsJsonCsvAndWorkbook)
{
    {
        db::Database db = scratch().open();
        testing::PayrollFixture(db).standard();
    }
    const QString conn = scratch().connectionString();
    const QStringList period{"--from", "1403/07/01", "--to", "1403/07/30"};
    const auto r = runCli(QStringList{"--db", conn, "payroll"} + period + QStringList{"--json"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(r.out.toUtf8()).array();
    ASSERT_EQ(rows.size(), 3);
    // 19 days of 480 minutes plus 510 give 9,630 minutes; that is 160.5 hours × 50,000 =
    // 8,025,000.
    EXPECT_EQ(rows[1].toObject().value("حق ساعتي").toString(), "8025000");

    QTemporaryDir dir;
    for (const char* name : {"p.csv", "p.xlsx"}) {
        // Each output file is written for person 1 alone.
        const auto w = runCli(QStringList{"--db", conn, "payroll"} + period
            + QStringList{"--person", "1", "--out", dir.filePath(name)});
        EXPECT_EQ(w.status, 0) << name << w.err.toStdString();
        EXPECT_TRUE(QFile::exists(dir.filePath(name))) << name;
    }

    // The tables through the windows' services.
    const auto add
        = runCli({"--db", conn, "payroll-table", "rates", "--person", "2", "add", "MablaghEzafekar=500"});
    EXPECT_EQ(add.status, 0) << add.err.toStdString();
    const auto second
        = runCli({"--db", conn, "payroll-table", "rates", "--person", "2", "add", "MablaghEzafekar=600"});
    // A second rates row for the same person is refused with status 1.
    EXPECT_EQ(second.status, 1);
    const auto list = runCli({"--db", conn, "--json", "payroll-table", "amounts", "--person", "2"});
    // Person 2 has the fixture's two amounts, base and hourly; adding rates adds no amount row.
    EXPECT_EQ(QJsonDocument::fromJson(list.out.toUtf8()).array().size(), 2);
}

QELVAN_INSTANTIATE_ENGINES(CliPayrollTest);

} // namespace
} // namespace qelvan::payroll
