/*
 * Exercises the report preview and the template designer against a scratch database for each
 * engine the suite is instantiated with. The preview tests put one working day for three persons
 * into IOFILEREPORT, build a ReportPreview for a report kind with its loaded template, and wait on
 * a local event loop for the finished signal, because layout is still busy right after
 * construction. They then check page counts, paging, CSV export and the mail hand-off, which goes
 * through a fake xdg-email script on PATH. The designer test edits a copy of a template, undoes
 * steps, saves it and loads it back.
 */
#include "reports/ui/report_preview.h"
#include "reports/ui/template_designer.h"

#include "calendar/jalali_day_number.h"
#include "db/database.h"
#include "support/test_database.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace qelvan::reports::ui {
namespace {

using testing::EngineTest;

class ReportPreviewTest : public EngineTest { };

TEST_P(ReportPreviewTest, PagesArriveFromTheWorkerAndExport)
{
    db::Database db = scratch().open();
    const int32_t first = *EncodeJalaliDay(1403, 7, 1);
    for (int person = 1; person <= 3; ++person) {
        QSqlQuery q = db.prepare(
            "INSERT INTO IOFILEREPORT (PersonID, CardNo, FullName, MDate, Working) VALUES (?, ?, ?, ?, ?)");
        q.addBindValue(person);
        // Person 3 gets card number 00000003, the second field of the CSV line checked below.
        q.addBindValue(QString("0000000%1").arg(person));
        q.addBindValue(QString("نفر %1").arg(person));
        q.addBindValue(db.dateTimeParam(DayNumberToDateTime(first)));
        // Working time as a fraction of a day: 480 of 1440 minutes is one third, which the export
        // must show as 08:00.
        q.addBindValue(db.dateTimeParam(480 / 1440.0));
        db::Database::run(q);
    }
    const ReportKind& kind = *FindReportKind("IOSUMPersonKarkard");
    const calc::WorkSelection selection
        = calc::ResolveSelection(db, {first, first + 2}, calc::PersonScope::everyone());
    ReportPreview preview(db.endpoint(), kind, LoadReportTemplate(kind), selection);
    // Layout has not ended when the constructor returns, so the test has to wait for finished.
    EXPECT_TRUE(preview.busy());
    QEventLoop wait;
    QObject::connect(&preview, &ReportPreview::finished, &wait, &QEventLoop::quit);
    QTimer::singleShot(60000, &wait, &QEventLoop::quit);
    // If layout has already ended, finished will not come again, so exec is skipped; otherwise the
    // single-shot timer caps the wait at 60 seconds.
    if (preview.busy())
        wait.exec();
    ASSERT_FALSE(preview.busy());
    // Three persons on a single day fit one page of this summary report.
    ASSERT_EQ(preview.pageCount(), 1);
    EXPECT_EQ(preview.currentPage(), 0);
    preview.setZoom(0); // the page's width
    preview.showPage(5); // past the end: the last page
    // showPage clamps to the last page, which with one page is page 0.
    EXPECT_EQ(preview.currentPage(), 0);
    QTemporaryDir dir;
    ASSERT_TRUE(preview.exportTo(dir.filePath("sum.csv")));
    QFile csv(dir.filePath("sum.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // Fields are separated by semicolons: person id, card number, name, then the 08:00 working
    // time.
    EXPECT_TRUE(QString::fromUtf8(csv.readAll()).contains("3;00000003;نفر 3;08:00;"));
}

// Waits for the preview's layout to end.
bool finish(ReportPreview& preview)
{
    QEventLoop wait;
    QObject::connect(&preview, &ReportPreview::finished, &wait, &QEventLoop::quit);
    QTimer::singleShot(60000, &wait, &QEventLoop::quit);
    if (preview.busy())
        wait.exec();
    // False means the 60-second timer ended the loop while layout was still running.
    return !preview.busy();
}

// Three persons with a day each, in the detail report's data.
calc::WorkSelection threePersons(db::Database& db)
{
    const int32_t first = *EncodeJalaliDay(1403, 7, 1);
    for (int person = 1; person <= 3; ++person) {
        QSqlQuery q = db.prepare(
            "INSERT INTO IOFILEREPORT (PersonID, CardNo, FullName, MDate, Working) VALUES (?, ?, ?, ?, ?)");
        q.addBindValue(person);
        q.addBindValue(QString("0000000%1").arg(person));
        q.addBindValue(QString("نفر %1").arg(person));
        q.addBindValue(db.dateTimeParam(DayNumberToDateTime(first)));
        q.addBindValue(db.dateTimeParam(480 / 1440.0));
        db::Database::run(q);
    }
    // Unlike the first test, the selection covers only the one day that has rows.
    return calc::ResolveSelection(db, {first, first}, calc::PersonScope::everyone());
}

TEST_P(ReportPreviewTest, APagePerPersonIsLaidOutAnewWhenChosen)
{
    db::Database db = scratch().open();
    const calc::WorkSelection selection = threePersons(db);
    const ReportKind& kind = *FindReportKind("IOPersonKarkard");
    ReportPreview preview(db.endpoint(), kind, LoadReportTemplate(kind), selection);
    ASSERT_TRUE(finish(preview));
    EXPECT_EQ(preview.pageCount(), 1);
    // isVisibleTo also works on a preview that was never shown; for this report kind the
    // forms-per-sheet control is hidden.
    EXPECT_FALSE(preview.findChild<QWidget*>("FormsPerSheet")->isVisibleTo(&preview));
    preview.setPagePerPerson(true);
    // Turning page-per-person on starts a new layout, so the preview is busy again until finished.
    EXPECT_TRUE(preview.busy());
    ASSERT_TRUE(finish(preview));
    // One page per person: three persons give three pages.
    EXPECT_EQ(preview.pageCount(), 3);
    preview.setPagePerPerson(false);
    ASSERT_TRUE(finish(preview));
    EXPECT_EQ(preview.pageCount(), 1);
}

// The PDF goes to the mail program only through the desktop's own hand-off;
// without one the command is off and says why.
TEST_P(ReportPreviewTest, EmailHandsThePdfToTheMailProgramOrSaysWhyNot)
{
    db::Database db = scratch().open();
    const calc::WorkSelection selection = threePersons(db);
    const ReportKind& kind = *FindReportKind("IOSUMPersonKarkard");
    // The real PATH is kept so that Restore can put it back.
    const QByteArray path = qgetenv("PATH");
    QTemporaryDir bin;
    const QString called = bin.filePath("called.txt");
    {
        // The fake writes each argument on its own line and then end into called.txt, so the test
        // can tell when the call is complete.
        QFile script(bin.filePath("xdg-email"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Shell built-ins only: the PATH holds nothing else.
        script.write(QString("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '%1'\necho end >> '%1'\n")
                         .arg(called)
                         .toUtf8());
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Puts PATH back in its destructor, so the variable is reset even when an ASSERT returns from
    // the test early.
    struct Restore {
        QByteArray path;
        ~Restore() { qputenv("PATH", path); }
    } restore{path};

    // PATH now holds only the fake xdg-email, so any mail hand-off has to call it.
    qputenv("PATH", bin.path().toUtf8());
    {
        ReportPreview preview(db.endpoint(), kind, LoadReportTemplate(kind), selection);
        ASSERT_TRUE(finish(preview));
        auto* mail = preview.findChild<QToolButton*>("BtnMail");
        ASSERT_TRUE(mail);
        EXPECT_TRUE(mail->isEnabled());
        ASSERT_TRUE(preview.sendByMail());
        QStringList given;
        // Polls up to 100 times at 100 ms, about ten seconds, until the last line read is end; on
        // an empty list value(-1) gives an empty string, so the loop keeps going.
        for (int i = 0; i < 100 && given.value(given.size() - 1) != "end"; ++i) {
            QThread::msleep(100);
            QFile args(called);
            if (args.open(QIODevice::ReadOnly))
                given = QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts);
        }
        // The argument after --attach is the PDF file handed to the mail program.
        const qsizetype at = given.indexOf("--attach");
        ASSERT_GE(at, 0) << given.join(' ').toStdString();
        ASSERT_LT(at + 1, given.size());
        QFile pdf(given[at + 1]);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << given[at + 1].toStdString();
        EXPECT_TRUE(pdf.read(5) == "%PDF-");
        // Neither group nor others may read the attachment.
        EXPECT_EQ(pdf.permissions() & (QFile::ReadOther | QFile::ReadGroup), QFileDevice::Permissions());
    }

    // A PATH holding only an empty folder has no xdg-email; a fresh preview built after this
    // change must show the mail command off.
    QTemporaryDir empty;
    qputenv("PATH", empty.path().toUtf8());
    ReportPreview preview(db.endpoint(), kind, LoadReportTemplate(kind), selection);
    ASSERT_TRUE(finish(preview));
    auto* mail = preview.findChild<QToolButton*>("BtnMail");
    EXPECT_FALSE(mail->isEnabled());
    EXPECT_TRUE(mail->toolTip().contains("xdg-email")) << mail->toolTip().toStdString();
    EXPECT_FALSE(preview.sendByMail());
}

// The TEST_P cases above run only once the suite is instantiated, which this macro provides.
QELVAN_INSTANTIATE_ENGINES(ReportPreviewTest);

TEST(TemplateDesigner, EditsAreUndoneAndSavedInPlace)
{
    QTemporaryDir dir;
    // Working on a copy in a temporary folder keeps save from writing into the template folder.
    const QString path = dir.filePath("IOHazerin.fr3");
    ASSERT_TRUE(QFile::copy(QDir(TemplateFolder()).filePath("IOHazerin.fr3"), path));
    TemplateDesigner designer(path, LoadTemplateFile(path));
    // Counts the objects over every band of the first page.
    const auto objects = [&] {
        int n = 0;
        for (const TemplateBand& b : designer.report().pages[0].bands)
            n += b.objects.size();
        return n;
    };
    const int before = objects();
    const int bands = designer.report().pages[0].bands.size();
    designer.addText();
    EXPECT_EQ(objects(), before + 1);
    designer.removeSelected(); // the new text is selected
    EXPECT_EQ(objects(), before);
    // Undo brings back the removed text, so the count is before + 1 again.
    designer.undo();
    EXPECT_EQ(objects(), before + 1);
    designer.addBand(BandKind::ReportTitle);
    EXPECT_EQ(designer.report().pages[0].bands.size(), bands + 1);
    // The band is removed at index bands, the count before it was added.
    designer.removeBand(bands);
    EXPECT_EQ(designer.report().pages[0].bands.size(), bands);
    // The first undo restores the removed band and the second undoes its addition, so the band
    // count is back to the start while the restored text stays.
    designer.undo();
    designer.undo();
    EXPECT_EQ(designer.report().pages[0].bands.size(), bands);
    EXPECT_EQ(objects(), before + 1);
    ASSERT_TRUE(designer.save());
    // Loading the file again checks that save wrote it in place, with the extra text and without
    // warnings.
    const ReportTemplate saved = LoadTemplateFile(path);
    EXPECT_TRUE(saved.warnings.isEmpty());
    int n = 0;
    for (const TemplateBand& b : saved.pages[0].bands)
        n += b.objects.size();
    EXPECT_EQ(n, before + 1);
}

} // namespace
} // namespace qelvan::reports::ui

// A full QApplication is needed because the preview and designer are widgets; offscreen is set
// only when QT_QPA_PLATFORM is not already given.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Nardis");
    QCoreApplication::setApplicationName("QelvanTests");
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
