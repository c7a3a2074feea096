/*
 * Drives the command-line runner against a scratch database holding one person's day of results.
 * It checks that layout rows can be added through `export-format`, that each export subcommand
 * writes its file or exits with the expected status, and that every file written with personal or
 * payroll data ends up with mode 0600 and nothing beside it. The fixture seeds the row before each
 * test. `cli()` prefixes every call with the scratch connection, so layout rows stored by one call
 * are seen by the next. Each test runs once per engine through `QELVAN_INSTANTIATE_ENGINES`.
 */
#include "cli/cli_runner.h"
#include "export_fixture.h"
#include "exports/text_export.h"
#include "exports/tnc_dbf.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace qelvan::exports {
namespace {

class CliExportTest : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        // The base fixture has already skipped this engine, so nothing is seeded and `db_` must
        // not be used.
        if (IsSkipped())
            return;
        // Person 1 on day 0 (1403/07/01): 480 working minutes and 45 overtime minutes; the card
        // has eight characters, so a width-4 column must cut it.
        addDays("00001001", "علي", {{1, 0, 480, 45}});
        ASSERT_TRUE(dir_.isValid());
    }

    // Every command gets `--db` with the scratch connection string, so all calls in a test share
    // one database.
    testing::CliResult cli(QStringList args)
    {
        return testing::runCli(QStringList{"--db", scratch().connectionString()} + args);
    }

    // Removed with its contents when the fixture is destroyed, so files never outlive a test.
    QTemporaryDir dir_;
};

TEST_P(CliExportTest, LayoutsThenEachFile)
{
    // Two summary columns (card cut to width 4, overtime as hours padded with spaces to 8 and
    // followed by ";") and one punch row; the exports below fail without a stored layout.
    for (const QStringList& add :
        {QStringList{"summary", "add", "--col", "1", "--field", "CardNo", "--width", "4"},
            QStringList{"summary", "add", "--col", "2", "--field", "SumOverTime", "--width", "8", "--fill",
                " ", "--format", "hours", "--separator", ";"},
            QStringList{"punches", "add", "--row", "1", "--kind", "time", "--width", "5", "--format", "2"}}) {
        const auto r = cli(QStringList{"export-format"} + add);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
    }
    const QString period[] = {"--from", "1403/07/01", "--to", "1403/07/01"};
    const QStringList range(std::begin(period), std::end(period));

    const auto report = cli(QStringList{"export", "summary-report", "--out", dir_.filePath("r.txt")} + range);
    ASSERT_EQ(report.status, 0) << report.err.toStdString();
    // Traced: "00001001" cut to 4 keeps the end, giving "1001"; 45 minutes in hours format is
    // "00:45", padded on the left to 8 as "   00:45", then ";" and CRLF.
    EXPECT_EQ(bytesOf(dir_.filePath("r.txt")), "1001   00:45;\r\n"); // the name as given, display texts
    const auto summary = cli(QStringList{"export", "summary", "--out", dir_.filePath("s.txt")} + range);
    ASSERT_EQ(summary.status, 0) << summary.err.toStdString();
    // The summary command writes the stored number 45 even with the hours format, padded to 8 as "
    // 45".
    EXPECT_EQ(bytesOf(dir_.filePath("s.txt")), "1001      45;\r\n");

    // No stored punches: the window's first check, as an error.
    const auto punches = cli(QStringList{"export", "punches", "--out", dir_.filePath("p.txt")} + range);
    // Status 1 is a runtime refusal, not a usage error; the period has no punches stored.
    EXPECT_EQ(punches.status, 1);
    EXPECT_TRUE(punches.err.contains(kNoPunchesMessage)) << punches.err.toStdString();

    // For `dbf`, `--out` names a directory, and the file inside it always gets the name
    // `kTncFileName`.
    const auto dbf = cli(QStringList{"export", "dbf", "--out", dir_.path()} + range);
    ASSERT_EQ(dbf.status, 0) << dbf.err.toStdString();
    EXPECT_TRUE(QFile::exists(dir_.filePath(kTncFileName)));
    const auto xlsx = cli(QStringList{"export", "xlsx", "--out", dir_.filePath("m.xlsx")} + range);
    ASSERT_EQ(xlsx.status, 0) << xlsx.err.toStdString();
    EXPECT_TRUE(QFile::exists(dir_.filePath("m.xlsx")));

    // A missing required option is a usage error, status 2, unlike the runtime refusals that give
    // 1.
    EXPECT_EQ(cli(QStringList{"export", "summary"} + range).status, 2); // no --out
    // The layout command refuses an unknown source name with status 1.
    EXPECT_EQ(
        cli(QStringList{"export-format", "summary", "add", "--col", "3", "--field", "bogus", "--width", "2"})
            .status,
        1);
}

// Every file the program writes with personal or payroll data is its
// owner's alone, whatever the umask, and nothing is left beside it.
TEST_P(CliExportTest, EveryFileOfPersonalOrPayrollDataIsItsOwnersAlone)
{
    // Without these layout rows the summary and punch exports would refuse instead of writing.
    for (const QStringList& add :
        {QStringList{"summary", "add", "--col", "1", "--field", "CardNo", "--width", "4"},
            QStringList{"punches", "add", "--row", "1", "--kind", "time", "--width", "5", "--format", "2"}})
        ASSERT_EQ(cli(QStringList{"export-format"} + add).status, 0);
    // One stored punch on the period's day, so the punch export has data and writes a file.
    db_->exec(
        "INSERT INTO IOFILERECORD (CARDNO, IOSDATE, IOTIME) VALUES ('00001001', '1403/07/01', '08:00')");
    const QStringList range{"--from", "1403/07/01", "--to", "1403/07/01"};
    struct Writer {
        const char* name;
        QStringList args;
        QString file;
    };
    // Builds a path inside the temporary directory for a file name.
    const auto at = [this](const char* name) { return dir_.filePath(name); };
    const Writer writers[] = {
        {"personnel CSV", {"personnel", "export", "--file", at("staff.csv")}, "staff.csv"},
        {"summary text", QStringList{"export", "summary", "--out", at("s.txt")} + range, "s.txt"},
        {"summary report text", QStringList{"export", "summary-report", "--out", at("r.txt")} + range,
            "r.txt"},
        {"punch text", QStringList{"export", "punches", "--out", at("p.txt")} + range, "p.txt"},
        {"TNC.DBF", QStringList{"export", "dbf", "--out", dir_.path()} + range, kTncFileName},
        {"export workbook", QStringList{"export", "xlsx", "--out", at("m.xlsx")} + range, "m.xlsx"},
        {"payroll CSV", QStringList{"payroll", "--out", at("pay.csv")} + range, "pay.csv"},
        {"payroll workbook", QStringList{"payroll", "--out", at("pay.xlsx")} + range, "pay.xlsx"},
        {"report CSV", QStringList{"report", "IOSUMPersonKarkard", "--out", at("sum.csv")} + range,
            "sum.csv"},
        {"report HTML", QStringList{"report", "IOSUMPersonKarkard", "--out", at("sum.html")} + range,
            "sum.html"},
        {"report text", QStringList{"report", "IOSUMPersonKarkard", "--out", at("sum.txt")} + range,
            "sum.txt"},
        {"report workbook", QStringList{"report", "IOSUMPersonKarkard", "--out", at("sum.xlsx")} + range,
            "sum.xlsx"},
        {"attendance sheet", QStringList{"report", "attendance-tsv", "--out", at("days.xls")} + range,
            "days.xls"},
        {"backup", {"backup", "--out", at("all.bak")}, "all.bak"},
    };
    // With umask 022 a plain create would give 0644, so a 0600 result shows the program sets the
    // mode itself; the old umask is restored after the loop.
    const mode_t saved = ::umask(022);
    QStringList expected;
    for (const Writer& w : writers) {
        const auto r = cli(w.args);
        EXPECT_EQ(r.status, 0) << w.name << ": " << r.err.toStdString();
        // Zero-initialised, so a failed `stat` leaves mode 0 and the mode check fails instead of
        // reading garbage.
        struct stat s { };
        EXPECT_EQ(::stat(QFile::encodeName(dir_.filePath(w.file)).constData(), &s), 0) << w.name;
        // Masking with 0777 drops the file-type bits and keeps only the permission bits.
        EXPECT_EQ(s.st_mode & 0777, 0600u) << w.name;
        expected << w.file;
    }
    ::umask(saved);
    // Hidden files are listed too, so a dot-named temporary left beside an output would make the
    // lists differ.
    QStringList left = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    expected.sort();
    // Equal sorted lists mean each writer left exactly its own file and no temporaries.
    EXPECT_EQ(left, expected);
}

// No layout is stored here, so the workbook export must refuse with status 1 and create no file.
TEST_P(CliExportTest, AWorkbookWithoutLayoutFails)
{
    const auto r = cli(
        {"export", "xlsx", "--from", "1403/07/01", "--to", "1403/07/01", "--out", dir_.filePath("m.xlsx")});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(QFile::exists(dir_.filePath("m.xlsx")));
}

QELVAN_INSTANTIATE_ENGINES(CliExportTest);

} // namespace
} // namespace qelvan::exports
