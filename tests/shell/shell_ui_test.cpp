// The desktop windows driven as a user drives them, offscreen.

#include "calc/calculation_run.h"
#include "calendar/jalali_day_number.h"
#include "core/user_error.h"
#include "db/database.h"
#include "db/users.h"
#include "demo/demo_data.h"
#include "shell/ui/application.h"
#include "shell/ui/jalali_date_edit.h"
#include "shell/ui/login_dialog.h"
#include "shell/ui/main_window.h"
#include "shell/ui/master_detail_window.h"
#include "shell/ui/simple_editor.h"
#include "shell/ui/users_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace qelvan;
using namespace qelvan::shell::ui;

// Qt Test runs the private slots in the order they are declared, after initTestCase, and all of
// them share one SQLite database, so rows left by one test, such as the new post or user, are
// still there for the next.
class ShellUiTest : public QObject {
    Q_OBJECT

private:
    // Holds the database file for the whole run; the folder is deleted along with the test object.
    QTemporaryDir dir_;
    QString connection_;
    std::unique_ptr<db::Database> db_;

    // Builds a user with id 1 and login clerk that holds only the listed rights, each set by using
    // its enum value as an index into the rights array.
    db::AppUser userWith(std::initializer_list<db::Right> rights)
    {
        db::AppUser u;
        u.id = 1;
        u.loginName = "clerk";
        for (db::Right r : rights)
            u.rights[static_cast<size_t>(r)] = true;
        return u;
    }

    // The same user with every entry of the rights array set.
    db::AppUser everyRight()
    {
        db::AppUser u = userWith({});
        u.rights.fill(true);
        return u;
    }

    // Parsed again from connection_ on each call, so windows built from it reach the same database
    // file as db_.
    db::Endpoint endpoint() const { return db::Endpoint::parse(connection_); }

    // Returns the first column of the first row as an int; a failed query or an empty result gives
    // 0, since an invalid value converts to 0.
    int scalar(const QString& sql)
    {
        QSqlQuery q(db_->sql());
        q.exec(sql);
        q.next();
        return q.value(0).toInt();
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // The SQLite file sits inside dir_, so each run starts with a new database.
        connection_ = "Provider=SQLite;Data Source=" + dir_.filePath("IODB.sqlite");
        db_ = std::make_unique<db::Database>(db::Database::open(connection_));
        // admin gets every right with password Secret-1 and nobody gets none; the login test uses
        // the admin pair.
        db::AddUser(*db_, "admin", "Secret-1", *db::ParseRights("all"));
        db::AddUser(*db_, "nobody", "Secret-2", *db::ParseRights("none"));
        demo::DemoOptions o;
        // 300 employees over the 30 days of 1403/07, the numbers the calculation test multiplies
        // out.
        o.employees = 300;
        o.firstDay = JalaliToDayNumber("1403/07/01");
        o.lastDay = JalaliToDayNumber("1403/07/30");
        demo::GenerateDemo(*db_, o);
    }

    void loginAcceptsTheRightPasswordAndRefusesAWrongOne()
    {
        LoginDialog login(connection_);
        // With quietMessages set, the test reads the refusal through lastMessage.
        login.quietMessages = true;
        login.userName()->setText("admin");
        login.password()->setText("wrong");
        QVERIFY(!login.enter());
        QCOMPARE(login.lastMessage(), QString(db::kWrongLoginMessage));
        login.password()->setText("Secret-1");
        QVERIFY(login.enter());
        QCOMPARE(login.user().loginName, QString("admin"));
        // admin was added with all rights, so the Users right must come through the login.
        QVERIFY(login.user().has(db::Right::Users));
    }

    void rightsDisableTheirCommands()
    {
        // A user with only InOut: the unit-organ command is off and the password change is hidden.
        MainWindow none(endpoint(), userWith({db::Right::InOut}));
        QVERIFY(!none.findChild<QPushButton*>("BtnUnitOrgan")->isEnabled());
        QVERIFY(none.findChild<QPushButton*>("BtnChangePass")->isHidden());
        QVERIFY(none.findChild<QPushButton*>("LblCalcAllPerson")->isEnabled()); // not governed by a right
        MainWindow all(endpoint(), everyRight());
        QVERIFY(all.findChild<QPushButton*>("BtnUnitOrgan")->isEnabled());
        QVERIFY(!all.findChild<QPushButton*>("BtnChangePass")->isHidden());
        // A window not built yet stays disabled, with its hint.
        auto* soon = all.findChild<QPushButton*>("BtnCompany");
        QVERIFY(!soon->isEnabled());
        QCOMPARE(soon->toolTip(), QString(kSoonHint));
    }

    void scopeButtonsEnableTheirBoxesAndTheSelectionResolves()
    {
        MainWindow w(endpoint(), everyRight());
        auto* person = w.findChild<QRadioButton*>("rbtnThisPerson");
        auto* group = w.findChild<QRadioButton*>("rbtnThisGroup");
        auto* persons = w.findChild<QComboBox*>("cxLookupComboBoxPerson");
        auto* groups = w.findChild<QComboBox*>("cxLookupComboBoxGroups");
        // Neither lookup box is enabled until its scope button is chosen.
        QVERIFY(!persons->isEnabled() && !groups->isEnabled());
        person->setChecked(true);
        QVERIFY(persons->isEnabled() && !groups->isEnabled());
        // Checking the group button unchecks the person one, so only the group box is on, and it
        // starts with nothing chosen.
        group->setChecked(true);
        QVERIFY(!persons->isEnabled() && groups->isEnabled());
        QCOMPARE(groups->currentIndex(), -1);

        // Dates are typed in Jalali form; the selection also carries them in Gregorian.
        w.findChild<JalaliDateEdit*>("txtFromDate")->setMaskedText("1403/07/01");
        w.findChild<JalaliDateEdit*>("txtToDate")->setMaskedText("1403/07/10");
        person->setChecked(true);
        persons->setCurrentIndex(0);
        const calc::WorkSelection s = w.prepareWorkSelection();
        QCOMPARE(s.scope, calc::Scope::Person);
        QCOMPARE(s.PersonIdList(), QString::number(persons->currentData().toInt()));
        // 1403/07/01 in the Jalali calendar is 22 September 2024, written here as 2024/09/22.
        QCOMPARE(s.FromGregorianText, QString("2024/09/22"));

        // With no end date the selection is refused with a UserError carrying kNoPeriodMessage; a
        // normal return fails the test.
        w.findChild<JalaliDateEdit*>("txtToDate")->clear();
        try {
            w.prepareWorkSelection();
            QFAIL("an empty period was accepted");
        } catch (const UserError& e) {
            QCOMPARE(QString::fromStdString(e.message()), QString(calc::kNoPeriodMessage));
        }
    }

    void dataEntryFlow()
    {
        SimpleEditor editor(*db_, "IOPOSTS", "POSTID", "POSTNAME", "POSTCODE", "پست سازماني");
        editor.setProperty("quietMessages", true);
        // Counts messageShown signals, so a refusal can be seen while messages are quiet.
        QSignalSpy messages(&editor, &DataEntryWindow::messageShown);
        // Page 0 of pages() is the list and page 1 the details, as the checks below show.
        QCOMPARE(editor.pages()->currentIndex(), 0);
        editor.action("insert")->trigger();
        QCOMPARE(editor.pages()->currentIndex(), 1);
        QCOMPARE(editor.mode(), DataEntryWindow::Inserting);
        editor.action("cancel")->trigger();
        QCOMPARE(editor.pages()->currentIndex(), 0);
        QCOMPARE(editor.mode(), DataEntryWindow::Browsing);

        // A check refuses the save: the window stays in editing with what was typed.
        editor.action("insert")->trigger();
        qobject_cast<QLineEdit*>(editor.editor("POSTCODE"))->setText("77");
        // Only the code is filled in, so the post is refused with one message and the window keeps
        // insert mode and the typed code.
        editor.action("post")->trigger();
        QCOMPARE(messages.count(), 1);
        QCOMPARE(editor.pages()->currentIndex(), 1);
        QCOMPARE(editor.mode(), DataEntryWindow::Inserting);
        QCOMPARE(qobject_cast<QLineEdit*>(editor.editor("POSTCODE"))->text(), QString("77"));

        qobject_cast<QLineEdit*>(editor.editor("POSTNAME"))->setText("کارشناس");
        // With a name as well the post succeeds and the list comes back; it then holds this one
        // row.
        editor.action("post")->trigger();
        QCOMPARE(editor.pages()->currentIndex(), 0);
        QCOMPARE(editor.rowCount(), 1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM IOPOSTS WHERE POSTCODE = '77'"), 1);

        // The search row filters as the user types; leaving the details by hand drops a change.
        editor.searchBox()->setText("نبود");
        // No post name contains this text, so the filter empties the list.
        QCOMPARE(editor.rowCount(), 0);
        editor.searchBox()->clear();
        editor.selectRow(0);
        // Emitting the view's signal runs the same handling as a double-click, with no mouse
        // position needed.
        emit editor.list()->doubleClicked(editor.list()->currentIndex());
        QCOMPARE(editor.mode(), DataEntryWindow::Editing);
        qobject_cast<QLineEdit*>(editor.editor("POSTNAME"))->setText("تغيير");
        // Leaving the details page by hand returns to browsing without posting, so the changed
        // name is never written.
        editor.pages()->setCurrentIndex(0);
        QCOMPARE(editor.mode(), DataEntryWindow::Browsing);
        QCOMPARE(scalar("SELECT COUNT(*) FROM IOPOSTS WHERE POSTNAME = 'تغيير'"), 0);
    }

    void masterDetailWindowSavesTheDetailRowsWithTheMaster()
    {
        shell::EntityDef master;
        master.table = "IOCALENDERMASTER";
        master.key = "CALENDERMASTERID";
        master.title = "تقويم";
        master.fields << shell::FieldDef{"CALENDERMASTERYEAR", "سال", shell::FieldKind::Integer, true, 4}
                      << shell::FieldDef{"CALENDERMASTERNAME", "شرح", shell::FieldKind::Text, true, 100};
        // Detail rows go to IOCALENDERDETAIL, linked by CALENDERMASTERID, with month, day and
        // day-type columns and a month, day order.
        DetailDef detail{"IOCALENDERDETAIL", "CALENDERMASTERID",
            {{"CALENDERDETAILMONTH", "ماه", shell::FieldKind::Integer, true, 2},
                {"CALENDERDETAILIDAY", "روز", shell::FieldKind::Integer, true, 2},
                {"CALENDERDETAILIDAYTYPE", "نوع روز", shell::FieldKind::Integer, true, 3}},
            "CALENDERDETAILMONTH, CALENDERDETAILIDAY"};
        MasterDetailWindow w(*db_, master, detail);
        w.setProperty("quietMessages", true);
        w.action("insert")->trigger();
        qobject_cast<QLineEdit*>(w.editor("CALENDERMASTERYEAR"))->setText("1499");
        qobject_cast<QLineEdit*>(w.editor("CALENDERMASTERNAME"))->setText("آزمايشي");
        // The detail rows are held by the window until post, which writes them together with the
        // master.
        w.addDetailRow(
            {{"CALENDERDETAILMONTH", 1}, {"CALENDERDETAILIDAY", 1}, {"CALENDERDETAILIDAYTYPE", 4}});
        w.addDetailRow(
            {{"CALENDERDETAILMONTH", 1}, {"CALENDERDETAILIDAY", 2}, {"CALENDERDETAILIDAYTYPE", 4}});
        QVERIFY(w.post());
        // The key given to the new master is read back so its detail rows can be counted.
        const QString id = QString::number(
            scalar("SELECT CALENDERMASTERID FROM IOCALENDERMASTER WHERE CALENDERMASTERYEAR = 1499"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM IOCALENDERDETAIL WHERE CALENDERMASTERID = " + id), 2);

        // Finds the 1499 calendar in the list; selectRow must succeed before the record is read.
        for (int r = 0; r < w.rowCount(); ++r)
            if (w.selectRow(r) && w.currentRecord().value("CALENDERMASTERYEAR").toInt() == 1499)
                break;
        w.action("edit")->trigger();
        // Editing loads both saved detail rows back.
        QCOMPARE(w.detailRows().size(), 2);
        w.removeDetailRow(0);
        QVERIFY(w.post());
        // After the post the removed row is gone from the table and only the day 2 row is left, so
        // post also deletes details no longer in the window.
        QCOMPARE(scalar("SELECT COUNT(*) FROM IOCALENDERDETAIL WHERE CALENDERMASTERID = " + id), 1);
        QCOMPARE(scalar("SELECT CALENDERDETAILIDAY FROM IOCALENDERDETAIL WHERE CALENDERMASTERID = " + id), 2);
    }

    void usersWindowRefusesDifferentPasswords()
    {
        UsersWindow users(*db_);
        users.setProperty("quietMessages", true);
        QSignalSpy messages(&users, &DataEntryWindow::messageShown);
        const int before = scalar("SELECT COUNT(*) FROM IOUSERS");
        users.action("insert")->trigger();
        qobject_cast<QLineEdit*>(users.editor("USERLOGINNAME"))->setText("clerk2");
        qobject_cast<QLineEdit*>(users.editor("Password1"))->setText("abc");
        // The passwords differ in the last letter, which post must refuse.
        qobject_cast<QLineEdit*>(users.editor("Password2"))->setText("abd");
        users.action("post")->trigger();
        QCOMPARE(messages.count(), 1);
        // The one message is the mismatch text, taken from the signal's first argument.
        QCOMPARE(messages.at(0).at(0).toString(), QString(kPasswordMismatchMessage));
        QCOMPARE(users.mode(), DataEntryWindow::Browsing); // the change is undone
        // The refused post added no user row.
        QCOMPARE(scalar("SELECT COUNT(*) FROM IOUSERS"), before);

        users.action("insert")->trigger();
        qobject_cast<QLineEdit*>(users.editor("USERLOGINNAME"))->setText("clerk2");
        qobject_cast<QLineEdit*>(users.editor("Password1"))->setText("abc");
        qobject_cast<QLineEdit*>(users.editor("Password2"))->setText("abc");
        // Grants the new user only the InOut right.
        qobject_cast<QCheckBox*>(users.editor("AccessInOut"))->setChecked(true);
        users.action("post")->trigger();
        QCOMPARE(scalar("SELECT COUNT(*) FROM IOUSERS"), before + 1);
        // Logging in with the new password shows it was stored, and the rights read back match the
        // single box checked.
        const db::AppUser clerk = db::Login(*db_, "clerk2", "abc");
        QVERIFY(clerk.has(db::Right::InOut));
        QVERIFY(!clerk.has(db::Right::Users));
    }

    void calculationStartsAndStopsFromTheWindow()
    {
        MainWindow w(endpoint(), everyRight());
        w.quietMessages = true;
        w.findChild<JalaliDateEdit*>("txtFromDate")->setMaskedText("1403/07/01");
        w.findChild<JalaliDateEdit*>("txtToDate")->setMaskedText("1403/07/30");
        // wait returns once jobFinished fires or after 60 seconds.
        QSignalSpy finished(&w, &MainWindow::jobFinished);

        w.findChild<QPushButton*>("LblCalcAllPerson")->click();
        // The run goes on in the background, so the window is busy as soon as the button is
        // clicked.
        QVERIFY(w.busy());
        QVERIFY(finished.wait(60000));
        QCOMPARE(w.shownMessages.last(), QString(calc::kRunFinishedMessage));
        // The run must leave at least one entry in the error list.
        QVERIFY(w.findChild<QListWidget*>("lbxError")->count() > 0);
        const int rows = scalar("SELECT COUNT(*) FROM IOFILEREPORT");
        // One row per employee per day: 300 × 30 = 9000, less 30 for each employee whose leaving
        // date, compared as Jalali text, comes before the period; with 10 such employees that is
        // 8700.
        QCOMPARE(rows,
            300 * 30
                - scalar("SELECT COUNT(*) FROM IOPERSONELS WHERE PERSONELSTARIKHTARK < '1403/07/01'") * 30);
        // Marks every row so the stopped run below can be shown to leave them as they were.
        db_->exec("UPDATE IOFILEREPORT SET ShiftName = 'old'");

        w.findChild<QPushButton*>("LblCalcAllPerson")->click();
        // Stop is asked for right after the click, while the run is still going.
        w.stopProcess();
        QVERIFY(finished.wait(60000));
        QCOMPARE(w.shownMessages.last(), QString(calc::kRunStoppedMessage));
        // Every row still carries the mark, so the stopped run replaced none of the earlier
        // results.
        QCOMPARE(scalar("SELECT COUNT(*) FROM IOFILEREPORT WHERE ShiftName = 'old'"), rows);
    }
};

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // SetUpApplication is applied before any window is made; qExec then runs each private slot of
    // the test object.
    SetUpApplication(app);
    ShellUiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "shell_ui_test.moc"
