// The payroll windows driven as a clerk drives them, on SQLite and, when
// QELVAN_TEST_PG names a server, on PostgreSQL.

#include "desktop/main_window.h"
#include "forms/application_style.h"
#include "forms/jalali_date_edit.h"
#include "payroll/payroll_texts.h"
#include "payroll/ui/payroll_commands.h"
#include "payroll/ui/payroll_windows.h"
#include "payroll_fixture.h"
#include "support/row_database.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace qelvan;
using namespace qelvan::payroll;
using namespace qelvan::payroll::ui;

namespace {

// Scans the person list for the row whose first column carries the person id under Qt::UserRole,
// and returns −1 when the person is not listed.
int rowOfPerson(PersonRowsWindow& w, int person)
{
    for (int r = 0; r < w.personCount(); ++r)
        if (w.persons()->model()->index(r, 0).data(Qt::UserRole).toInt() == person)
            return r;
    return -1;
}

// On failure QVERIFY returns only from this helper, so the calling test is marked failed but keeps
// running.
void pick(forms::DataEntryWindow& w, const QString& column, const QString& text)
{
    auto* box = qobject_cast<QComboBox*>(w.editor(column));
    QVERIFY(box);
    box->setCurrentIndex(box->findText(text));
    QVERIFY(box->currentIndex() >= 0);
}

// Sets the text directly, without key events.
void type(forms::DataEntryWindow& w, const QString& column, const QString& text)
{
    auto* line = qobject_cast<QLineEdit*>(w.editor(column));
    QVERIFY(line);
    line->setText(text);
}

} // namespace

// Each test's _data slot adds one row per engine. open() returns false when that engine is not
// available, and the test then skips.
class PayrollUiTest : public QObject {
    Q_OBJECT

    qelvan::testing::RowDatabase db_;
    std::unique_ptr<qelvan::payroll::testing::PayrollFixture> fixture_;

    // Seeds two persons and one item on a fresh database; later tests refer to that item by name
    // or directly as id 1.
    bool open()
    {
        if (!db_.open())
            return false;
        fixture_ = std::make_unique<qelvan::payroll::testing::PayrollFixture>(*db_);
        fixture_->person(1, "00000001", "علي", "رضايي");
        fixture_->person(2, "00000002", "مريم", "احمدي");
        fixture_->item("حقوق پايه", ItemType::Addition);
        return true;
    }
    void engines() { qelvan::testing::AddEngineRows(); }

private slots:
    void cleanup()
    {
        // The fixture is dropped before the database it was built on, after each run.
        fixture_.reset();
        db_.reset();
    }

    void amountsFollowThePersonChosen_data() { engines(); }
    void amountsFollowThePersonChosen()
    {
        if (!open())
            QSKIP("QELVAN_TEST_PG is not set");
        AmountsWindow w(*db_);
        w.setProperty("quietMessages", true);
        // Refusals are read from the messageShown signal through this spy.
        QSignalSpy messages(&w, &PersonRowsWindow::messageShown);
        QVERIFY(w.choosePerson(rowOfPerson(w, 1)));
        PayrollEntryWindow& rows = *w.rows();
        // Starts a new row for person 1 and fills it in without posting it.
        rows.insert();
        pick(rows, "FHEzafatKosorId", "حقوق پايه");
        type(rows, "Mablagh", "1,500,000");
        rows.choice("NesbatKarkard", StoredCode(Proportion::PerDayWorked))->click();
        // Choosing another person saves the row under the person it was begun for.
        QVERIFY(w.choosePerson(rowOfPerson(w, 2)));
        QCOMPARE(db_.scalar("SELECT IOPERSONELSId FROM FHEzafatMablagh").toInt(), 1);
        QCOMPARE(db_.scalar("SELECT NesbatKarkard FROM FHEzafatMablagh").toInt(),
            StoredCode(Proportion::PerDayWorked));
        // Person 2 has no amount rows, so the list is empty after the switch.
        QCOMPARE(rows.rowCount(), 0);

        QVERIFY(w.choosePerson(rowOfPerson(w, 1)));
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(rows.list()->model()->index(0, 0).data().toString(),
            QString("1,500,000")); // the list: separators
        rows.edit();
        QCOMPARE(
            qobject_cast<QLineEdit*>(rows.editor("Mablagh"))->text(), QString("1500000")); // editing: none
        QVERIFY(rows.choice("NesbatKarkard", StoredCode(Proportion::PerDayWorked))->isChecked());
        rows.cancel();

        // A second amount of the same item is refused in words and keeps both the row and the person.
        rows.insert();
        pick(rows, "FHEzafatKosorId", "حقوق پايه");
        type(rows, "Mablagh", "20");
        // Switching person tries to save the pending row; when that save is refused, choosePerson
        // returns false and leaves the window as it was.
        QVERIFY(!w.choosePerson(rowOfPerson(w, 2)));
        QCOMPARE(messages.last().first().toString(), QString(kDuplicateAmountMessage));
        QCOMPARE(w.chosenPerson(), 1);
        QCOMPARE(rows.mode(), forms::DataEntryWindow::Inserting);
        QCOMPARE(db_.scalar("SELECT COUNT(*) FROM FHEzafatMablagh").toInt(), 1);
    }

    void sheetCommandWritesTheWorkbook_data() { engines(); }
    void sheetCommandWritesTheWorkbook()
    {
        if (!open())
            QSKIP("QELVAN_TEST_PG is not set");
        fixture_->person(3, "00000003", "حسن", "کريمي");
        // Item 1 is the one item open() created. Person 3 gets two rate rows, which stop the
        // sheet.
        fixture_->amount(1, 1, "100000", Proportion::Fixed);
        fixture_->rates(3, "1000");
        fixture_->rates(3, "2000");
        db::AppUser clerk;
        clerk.id = 1;
        // With all rights granted, the sheet button Report5 is enabled.
        clerk.rights.fill(true);
        desktop::MainWindow w(db_->endpoint(), clerk);
        w.quietMessages = true;
        QVERIFY(w.findChild<QPushButton*>("Report5")->isEnabled());
        QTemporaryDir dir;
        const QString path = dir.filePath("sheet.xlsx");
        // No period: the message, and no job.
        SavePayrollSheet(w, path, false);
        QCOMPARE(w.shownMessages.last(), QString(calc::kNoPeriodMessage));
        // busy() staying false shows that no background job was started.
        QVERIFY(!w.busy());

        w.findChild<forms::JalaliDateEdit*>("txtFromDate")->setMaskedText("1403/07/01");
        w.findChild<forms::JalaliDateEdit*>("txtToDate")->setMaskedText("1403/07/30");
        // The sheet runs as a job, so each call below is followed by waiting up to 60 seconds for
        // jobFinished before the message is read.
        QSignalSpy finished(&w, &desktop::MainWindow::jobFinished);
        // Two rate rows of one person stop the sheet and name him.
        SavePayrollSheet(w, path, false);
        QVERIFY(finished.wait(60000));
        QVERIFY(w.shownMessages.last().contains("00000003"));
        QVERIFY(!QFile::exists(path));

        // Removes the 2000 rate row and leaves person 3 with one row, so the next run writes the
        // workbook.
        db_->exec("DELETE FROM FHMablagahConst WHERE MablaghEzafekar > 1500");
        SavePayrollSheet(w, path, false);
        QVERIFY(finished.wait(60000));
        QVERIFY(w.shownMessages.last().startsWith(kSheetWrittenMessage));
        QVERIFY(QFile::exists(path));
    }

    void oneRateRowPerPerson_data() { engines(); }
    void oneRateRowPerPerson()
    {
        if (!open())
            QSKIP("QELVAN_TEST_PG is not set");
        RatesWindow w(*db_);
        w.setProperty("quietMessages", true);
        QSignalSpy messages(&w, &PersonRowsWindow::messageShown);
        QVERIFY(w.choosePerson(rowOfPerson(w, 1)));
        PayrollEntryWindow& rows = *w.rows();
        for (const char* rate : {"1000", "2000"}) {
            rows.insert();
            type(rows, "MablaghEzafekar", rate);
            rows.post();
        }
        // The second post is refused, because each person may have only one rate row.
        QCOMPARE(messages.last().first().toString(), QString(kSecondRateMessage));
        QCOMPARE(db_.scalar("SELECT COUNT(*) FROM FHMablagahConst").toInt(), 1);
    }

    void newItemsReachTheOpenPickLists_data() { engines(); }
    void newItemsReachTheOpenPickLists()
    {
        if (!open())
            QSKIP("QELVAN_TEST_PG is not set");
        // The coefficients window is built before the item exists, yet its item list shows the new
        // name without being reopened.
        CoefficientsWindow coefficients(*db_);
        ItemsWindow items(*db_);
        items.setProperty("quietMessages", true);
        items.insert();
        type(items, "Name", "حق اولاد");
        items.choice("Type", StoredCode(ItemType::Addition))->click();
        QVERIFY(items.post());
        auto* box = qobject_cast<QComboBox*>(coefficients.editor("FHEzafatKosorId"));
        QVERIFY(box->findText("حق اولاد") >= 0);
        // A kind is required.
        items.insert();
        type(items, "Name", "بي نوع");
        // Clearing the type choice leaves the item without a kind, and post() refuses it.
        qobject_cast<QComboBox*>(items.editor("Type"))->setCurrentIndex(-1);
        QVERIFY(!items.post());
    }
};

int main(int argc, char* argv[])
{
    // Widgets need a QApplication, and SetUpApplication runs on it before any window is made.
    QApplication app(argc, argv);
    qelvan::forms::SetUpApplication(app);
    PayrollUiTest test;
    // qExec receives argc and argv, so QtTest's own options, such as picking a test function or
    // data row, work.
    return QTest::qExec(&test, argc, argv);
}

#include "payroll_ui_test.moc"
