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
    ASSERT_EQ(
        cli({"demo", "--employees", "4", "--from", "1403/07/01", "--to", "1403/07/05", "--seed", "2"}).status,
        0);
    ASSERT_EQ(cli({"calc", "--from", "1403/07/01", "--to", "1403/07/05"}).status, 0);
    const auto list = cli({"report", "list"});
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
    const QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
    // Header, captions, four persons, the grand total, the page footer.
    EXPECT_EQ(lines.size(), 8) << lines.join("\n").toStdString();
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
    const Case refused[] = {
        {{"report", "IOSUMPersonKarkard", "--out", dir.filePath("x.doc")}, "پسوند فايل خروجي"},
        {{"report", "IOSUMPersonKarkard", "--forms", empty.path(), "--out", dir.filePath("x.txt")},
            "IOSUMPersonKarkard.fr3"},
        {{"report", "NoSuchReport", "--out", dir.filePath("x.txt")}, "گزارش ناشناخته"},
    };
    for (const Case& c : refused) {
        const auto r = cli(c.args + period);
        EXPECT_NE(r.status, 0) << c.message;
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("x.txt")));
}

QELVAN_INSTANTIATE_ENGINES(CliReportTest);

} // namespace
} // namespace qelvan
