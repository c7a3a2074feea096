// The payroll slip through the report template, as the preview and the
// command line print it.

#include "cli/cli_runner.h"
#include "payroll/payroll_report.h"
#include "payroll_fixture.h"
#include "reports/report_engine.h"
#include "reports/report_output.h"
#include "support/pdf_words.h"
#include "support/test_database.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <poppler-qt6.h>

#include <gtest/gtest.h>

namespace qelvan::payroll {
namespace {

using qelvan::testing::EngineTest;
using qelvan::testing::runCli;

class SlipRenderTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // When the base set-up skipped this engine, no database is opened and gtest runs no test
        // body, so db_ is only used after this point.
        if (IsSkipped())
            return;
        db_ = std::make_unique<db::Database>(scratch().open());
        testing::PayrollFixture(*db_).standard();
        // The organisation table is emptied and given exactly one name, so the slip header has a
        // single known name; the command line test looks for it in the PDF.
        db_->exec("DELETE FROM IOMOSHAKHASATSAZMAN");
        db_->exec("INSERT INTO IOMOSHAKHASATSAZMAN (MOSHAKHASATSAZMANNAME) VALUES ('شرکت آزمون')");
    }

    std::unique_ptr<db::Database> db_;
};

TEST_P(SlipRenderTest, OneSlipPerPageWithScaledAmountsAsKept)
{
    const calc::WorkSelection selection
        = calc::ResolveSelection(*db_, "1403/07/01", "1403/07/30", calc::PersonScope::everyone());
    reports::ReportData data;
    reports::LoadReportData(*db_, SlipReportKind(), selection, data);
    // The print date and time are fixed here and in the options, so the rendered text is the same
    // on every run and can be compared with the golden file.
    data.texts["memRepD"] = "1403/08/01 10:00";
    data.texts["TxtDate"] = "تاريخ تنظيم:1403/08/01 ساعت:10:00";
    reports::RenderOptions options;
    options.today = "1403/08/01";
    options.now = "10:00";
    const reports::RenderedReport r
        = reports::RenderReport(reports::LoadReportTemplate(SlipReportKind()), data, options);
    EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join("\n").toStdString();
    ASSERT_EQ(r.pages.size(), 3); // persons 1 to 3; person 4 has attendance only
    // ReportText flattens every page into one string, so the checks below and the golden
    // comparison see all three slips at once.
    const QString text = reports::ReportText(r);
    // Person 1: 22 days of a daily 100,000 and 10 percent of it on top.
    EXPECT_TRUE(text.contains("2,200,000")) << text.toStdString();
    EXPECT_TRUE(text.contains("220,000"));

    const QString path = QDir(QELVAN_PAYROLL_GOLDEN).filePath("slip.txt");
    // With QELVAN_UPDATE_GOLDEN set to anything non-empty, the test rewrites slip.txt from this
    // run and returns without comparing; running once with it set accepts a changed template.
    if (!qEnvironmentVariableIsEmpty("QELVAN_UPDATE_GOLDEN")) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
        return;
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(text.toStdString(), QString::fromUtf8(in.readAll()).toStdString());
}

TEST_P(SlipRenderTest, TheCommandLineWritesTheSlipsAsPdf)
{
    QTemporaryDir dir;
    const QString pdfPath = dir.filePath("slips.pdf");
    // The command line reaches the same scratch database through its connection string, and
    // --person 2 limits the output to one slip, hence one page.
    const auto r = runCli({"--db", scratch().connectionString(), "payroll", "--from", "1403/07/01", "--to",
        "1403/07/30", "--person", "2", "--out", pdfPath});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(pdfPath);
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->numPages(), 1);
    // NFKC folds compatibility characters, such as Arabic presentation forms that PDF text
    // extraction can yield, into the plain letters the expected strings use.
    QString text = pdf->page(0)->text(QRectF()).normalized(QString::NormalizationForm_KC);
    // Direction marks and embedding or override controls (U+200E, U+200F, U+202A to U+202E) are
    // dropped so right-to-left runs can be matched as plain substrings.
    text.remove(QRegularExpression("[\\x{200e}\\x{200f}\\x{202a}-\\x{202e}]"));
    // 20 days of 100,000 and 9,630 minutes of 50,000 an hour.
    for (const char* expected : {"شرکت آزمون", "مريم", "2,000,000", "8,025,000", "10,025,000"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

// Offices print two or four slips to an A4 sheet and cut them apart.
TEST_P(SlipRenderTest, SlipsOneTwoOrFourToAnA4Sheet)
{
    QTemporaryDir dir;
    struct Case {
        const char* perPage;
        int sheets; // three slips
        bool landscape;
    };
    // Three slips: one per sheet needs 3 sheets, two per sheet needs ceil(3 / 2) = 2, and four per
    // sheet fits all of them on 1 landscape sheet.
    const Case cases[] = {{"1", 3, false}, {"2", 2, false}, {"4", 1, true}};
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString("slips-%1.pdf").arg(c.perPage));
        const auto r = runCli({"--db", scratch().connectionString(), "payroll", "--from", "1403/07/01",
            "--to", "1403/07/30", "--out", path, "--per-page", c.perPage});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(path);
        ASSERT_TRUE(pdf);
        ASSERT_EQ(pdf->numPages(), c.sheets) << c.perPage;
        QString text;
        for (int i = 0; i < pdf->numPages(); ++i) {
            // Poppler reports sizes in points, and multiplying by 25.4 / 72 gives millimetres; for
            // example, 595 pt becomes about 209.9 mm, within 1 mm of A4's 210.
            const QSizeF size = pdf->page(i)->pageSizeF() * 25.4 / 72; // mm
            EXPECT_NEAR(size.width(), c.landscape ? 297 : 210, 1) << c.perPage;
            EXPECT_NEAR(size.height(), c.landscape ? 210 : 297, 1) << c.perPage;
            text += pdf->page(i)->text(QRectF()).normalized(QString::NormalizationForm_KC);
        }
        text.remove(QRegularExpression("[\\x{200e}\\x{200f}\\x{202a}-\\x{202e}]"));
        // Every slip whole: its person and its total.
        for (const char* expected : {"2,200,000", "220,000", "مريم", "10,025,000"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << c.perPage << " " << expected;
        // No word of any slip may fall outside the printable area of its sheet, so the joined list
        // of such words must be empty.
        EXPECT_EQ(qelvan::testing::WordsOutsidePrintablePage(path).join("\n").toStdString(), "") << c.perPage;
    }
    // The values 3 and 0 and a non-number are each refused as a usage error, with status 2 and a
    // message naming --per-page.
    for (const char* wrong : {"3", "0", "دو"}) {
        const auto r = runCli({"--db", scratch().connectionString(), "payroll", "--from", "1403/07/01",
            "--to", "1403/07/30", "--out", dir.filePath("x.pdf"), "--per-page", wrong});
        EXPECT_EQ(r.status, 2) << wrong;
        EXPECT_TRUE(r.err.contains("--per-page")) << r.err.toStdString();
    }
    // --per-page together with a CSV output path is also refused with status 2.
    EXPECT_EQ(runCli({"--db", scratch().connectionString(), "payroll", "--from", "1403/07/01", "--to",
                         "1403/07/30", "--out", dir.filePath("x.csv"), "--per-page", "2"})
                  .status,
        2);
}

TEST_P(SlipRenderTest, NoSlipsIsSaidAndNoFileWritten)
{
    QTemporaryDir dir;
    const QString pdfPath = dir.filePath("slips.pdf");
    // Person 4 has attendance and nothing to be paid.
    const auto r = runCli({"--db", scratch().connectionString(), "payroll", "--from", "1403/07/01", "--to",
        "1403/07/30", "--person", "4", "--out", pdfPath});
    // Status 1, unlike the 2 of a bad option, marks a run with nothing to print, and no PDF is
    // left behind.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(kNoSlipsMessage)) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdfPath));
}

// Each TEST_P above runs once for every parameter this macro instantiates.
QELVAN_INSTANTIATE_ENGINES(SlipRenderTest);

} // namespace
} // namespace qelvan::payroll
