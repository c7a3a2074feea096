/*
 * Checks the report and global-option handling of the in-process command-line program. A demo
 * command fills the scratch database with generated employees and calc computes the period before
 * reports are listed and written. Each output file's type follows its extension; refused outputs
 * must write no file. A second test checks that --db, --json and --quiet give the same result
 * wherever they appear among the arguments, and that "--" ends global options.
 */
#include "cli_runner.h"
#include "support/test_database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qelvan {
namespace {

using testing::EngineTest;
using testing::runCli;

class CliReportTest : public EngineTest {
protected:
    testing::CliResult cli(QStringList args)
    {
        return runCli(QStringList{"--db", scratch().connectionString()} + args);
    }
};

TEST_P(CliReportTest, TemplatesAndBuiltInReportsWriteTheFileTheExtensionNames)
{
    // Four demo employees over five days with a fixed seed make the report contents repeatable.
    ASSERT_EQ(
        cli({"demo", "--employees", "4", "--from", "1403/07/01", "--to", "1403/07/05", "--seed", "2"}).status,
        0);
    ASSERT_EQ(cli({"calc", "--from", "1403/07/01", "--to", "1403/07/05"}).status, 0);
    const auto list = cli({"report", "list"});
    // Each built-in or template report appears in the listing as a name followed by a tab.
    for (const char* name : {"IOPersonKarkard", "IOSUMPersonKarkard", "IOHazerin", "IOPersonTraffic",
             "hourly-total", "hourly-limited", "presence-status", "attendance-tsv"})
        EXPECT_TRUE(list.out.contains(QString(name) + "\t")) << name;

    QTemporaryDir dir;
    const QStringList period{"--from", "1403/07/01", "--to", "1403/07/05"};
    const QString csv = dir.filePath("sum.csv");
    const auto written
        = cli(QStringList{"report", "IOSUMPersonKarkard"} + period + QStringList{"--out", csv});
    ASSERT_EQ(written.status, 0) << written.err.toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The CSV uses CRLF line ends, and empty pieces after the last one are dropped.
    const QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
    // Header, captions, four persons, the grand total, the page footer.
    EXPECT_EQ(lines.size(), 8) << lines.join("\n").toStdString();
    // The first person row comes after the header and caption lines, numbered 1, with the first
    // demo code 00001001; cells are separated by semicolons.
    EXPECT_TRUE(lines[2].startsWith("1;00001001;"));

    const QString html = dir.filePath("one.html");
    EXPECT_EQ(
        cli(QStringList{"report", "IOPersonKarkard"} + period + QStringList{"--person", "1", "--out", html})
            .status,
        0);
    EXPECT_TRUE(QFile::exists(html));

    struct Case {
        QStringList args;
        const char* message;
    };
    QTemporaryDir empty;
    // Each case is refused: the .doc extension, a forms directory without the template file, and
    // an unknown report name. Each message names the cause.
    const Case refused[] = {
        {{"report", "IOSUMPersonKarkard", "--out", dir.filePath("x.doc")}, "پسوند فايل خروجي"},
        {{"report", "IOSUMPersonKarkard", "--forms", empty.path(), "--out", dir.filePath("x.txt")},
            "IOSUMPersonKarkard.fr3"},
        {{"report", "NoSuchReport", "--out", dir.filePath("x.txt")}, "گزارش ناشناخته"},
    };
    for (const Case& c : refused) {
        // The period is added after --out, so the options are read in any order.
        const auto r = cli(c.args + period);
        EXPECT_NE(r.status, 0) << c.message;
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
    // None of the refused runs leaves a partial .txt file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("x.txt")));
}

// The global options mean the same wherever they stand: before the command's
// name, after it, or among its own options.
TEST_P(CliReportTest, GlobalOptionsBeforeOrAfterTheCommandName)
{
    const QString db = scratch().connectionString();
    // --quiet also appears here among the global options, both before the command and at the end.
    ASSERT_EQ(runCli({"--db", db, "--quiet", "demo", "--employees", "3", "--from", "1403/07/01", "--to",
                         "1403/07/03", "--seed", "2"})
                  .status,
        0);
    ASSERT_EQ(
        runCli({"calc", "--from", "1403/07/01", "--to", "1403/07/03", "--db", db, "--quiet"}).status, 0);
    const QStringList period{"--from", "1403/07/01", "--to", "1403/07/03"};
    const QList<QStringList> commands{
        QStringList{"totals"} + period,
        QStringList{"payroll"} + period,
        {"user", "list"},
        {"calendar", "list"},
        {"words", "300000000"},
        {"date", "1403/07/05"},
    };
    for (const QStringList& command : commands) {
        // The run with global options in front is the baseline, and its JSON output must start as
        // an object or an array.
        const auto before = runCli(QStringList{"--db", db, "--json"} + command);
        ASSERT_EQ(before.status, 0) << command.join(' ').toStdString() << before.err.toStdString();
        EXPECT_TRUE(before.out.startsWith('{') || before.out.startsWith('['))
            << command.join(' ').toStdString() << before.out.toStdString();
        // The same command is tried with the globals at the end, with --db=value right after the
        // command name, and with the globals split around the command. Each run must match the
        // baseline's status and output.
        const QList<QStringList> placements{
            command + QStringList{"--json", "--db", db},
            QStringList{command[0], "--db=" + db} + command.mid(1) + QStringList{"--json"},
            QStringList{"--json"} + command + QStringList{"--db", db},
        };
        for (const QStringList& args : placements) {
            const auto after = runCli(args);
            EXPECT_EQ(after.status, before.status) << args.join(' ').toStdString() << after.err.toStdString();
            EXPECT_EQ(after.out, before.out) << args.join(' ').toStdString();
        }
    }
    QTemporaryDir dir;
    const QStringList written = QStringList{"report", "IOSUMPersonKarkard"} + period
        + QStringList{"--out", dir.filePath("sum.csv")};
    const auto told = runCli(QStringList{"--db", db} + written);
    EXPECT_EQ(told.status, 0);
    EXPECT_FALSE(told.out.isEmpty());
    // With --quiet the report is still written but nothing goes to standard output.
    const auto quiet = runCli(written + QStringList{"--quiet", "--db", db});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_TRUE(quiet.out.isEmpty()) << quiet.out.toStdString();

    // --db at the very end has no connection string, which is a usage error (exit 2).
    const auto missing = runCli({"totals", "--from", "1403/07/01", "--to", "1403/07/03", "--db"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_TRUE(missing.err.contains("--db بدون رشته اتصال")) << missing.err.toStdString();
    // After "--" nothing is a global option.
    const auto ended = runCli({"--db", db, "totals", "--", "--json"});
    EXPECT_EQ(ended.status, 2);
}

QELVAN_INSTANTIATE_ENGINES(CliReportTest);

} // namespace
} // namespace qelvan
