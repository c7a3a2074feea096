// The desktop windows driven as a user drives them, offscreen.

#include "backup/backup.h"
#include "backup/ui/backup_commands.h"
#include "calc/calculation_run.h"
#include "calendar/jalali_day_number.h"
#include "cli/cli_runner.h"
#include "core/user_error.h"
#include "db/database.h"
#include "db/users.h"
#include "demo/demo_data.h"
#include "desktop/login_dialog.h"
#include "desktop/main_window.h"
#include "desktop/shell_commands.h"
#include "desktop/users_window.h"
#include "exports/export_layouts.h"
#include "exports/text_export.h"
#include "forms/application_style.h"
#include "forms/jalali_date_edit.h"
#include "forms/master_detail_window.h"
#include "forms/selection_widgets.h"
#include "masterdata/ui/organisation_windows.h"
#include "masterdata/ui/simple_editor.h"
#include "masterdata/users.h"
#include "reports/attendance_sheet.h"
#include "support/file_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace qelvan;
using namespace qelvan::forms;
using namespace qelvan::desktop;

// Drives the main window, its commands, data-entry windows and exports on one SQLite file.
// initTestCase fills that file once, and QtTest runs the cases in the order they are declared.
// Several cases add or change rows there (posts, a calendar, a user, IOFILEREPORT, IOSMSConfig,
// IOExportTextFormat), so a later case sees what an earlier one left.
class ShellUiTest : public QObject {
    Q_OBJECT

private:
    // Holds the shared database file for the whole run; it is removed when the test object goes.
    QTemporaryDir dir_;
    QString connection_;
    // Owned here so every case and scalar() use the same open handle that initTestCase filled.
    std::unique_ptr<db::Database> db_;

    // Builds a user only in memory, never stored: id 1, login clerk, and only the listed rights
    // set. Each right is used as an index into the rights array, so userWith({InOut}) sets a
    // single entry.
    db::AppUser userWith(std::initializer_list<db::Right> rights)
    {
        db::AppUser u;
        u.id = 1;
        u.loginName = "clerk";
        for (db::Right r : rights)
            u.rights[static_cast<size_t>(r)] = true;
        return u;
    }

    // Starts from a user with no rights and sets every entry of the rights array.
    db::AppUser everyRight()
    {
        db::AppUser u = userWith({});
        u.rights.fill(true);
        return u;
    }

    db::Endpoint endpoint() const { return db::Endpoint::parse(connection_); }

    // One number from the database; a query that fails fails the test.
    int scalar(const QString& sql)
    {
        // Unlike the Scalar of the first-start test, the exception text here also carries the
        // driver's error, which shows why a query failed.
        QSqlQuery q(db_->sql());
        if (!q.exec(sql) || !q.next())
            throw std::runtime_error(
                "query failed: " + sql.toStdString() + ": " + q.lastError().text().toStdString());
        return q.value(0).toInt();
    }

    // The first line of what the headless program says on this database.
    QString cliMessage(QStringList args)
    {
        // Puts --db and the shared file in front of the given arguments and keeps only standard
        // error, trimmed of surrounding whitespace, so it can be compared word for word with the
        // message a window showed.
        const auto r = testing::runCli(QStringList{"--db", connection_} + args);
        return r.err.trimmed();
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // All cases share this one file inside dir_.
        connection_ = "Provider=SQLite;Data Source=" + dir_.filePath("IODB.sqlite");
        db_ = std::make_unique<db::Database>(db::Database::open(connection_));
        // admin gets every right and nobody gets none;
        // loginAcceptsTheRightPasswordAndRefusesAWrongOne logs in as admin with Secret-1.
        masterdata::AddUser(*db_, "admin", "Secret-1", *db::ParseRights("all"));
        masterdata::AddUser(*db_, "nobody", "Secret-2", *db::ParseRights("none"));
        // 300 employees over the thirty days from 1403/07/01 to 1403/07/30; the calculation case
        // counts its rows from exactly these two numbers.
        demo::DemoOptions o;
        o.employees = 300;
        o.firstDay = JalaliToDayNumber("1403/07/01");
        o.lastDay = JalaliToDayNumber("1403/07/30");
        demo::GenerateDemo(*db_, o);
    }

    void loginAcceptsTheRightPasswordAndRefusesAWrongOne()
    {
        LoginDialog login(connection_);
        login.quietMessages = true;
        login.userName()->setText("admin");
        login.password()->setText("wrong");
        // A wrong password makes enter() return false and sets lastMessage to the shared
        // wrong-login text; the same dialog then accepts the right one.
        QVERIFY(!login.enter());
        QCOMPARE(login.lastMessage(), QString(db::kWrongLoginMessage));
        login.password()->setText("Secret-1");
        QVERIFY(login.enter());
        QCOMPARE(login.user().loginName, QString("admin"));
        QVERIFY(login.user().has(db::Right::Users));
    }

    void rightsDisableTheirCommands()
    {
        // This user holds only InOut, so a button governed by any other right must be disabled or
        // hidden.
        MainWindow none(endpoint(), userWith({db::Right::InOut}));
        QVERIFY(!none.findChild<QPushButton*>("BtnUnitOrgan")->isEnabled());
        QVERIFY(none.findChild<QPushButton*>("BtnChangePass")->isHidden());
        QVERIFY(none.findChild<QPushButton*>("LblCalcAllPerson")->isEnabled()); // not governed by a right
        // The report page's commands are open to all; the SMS right is the top bar's.
        QVERIFY(none.findChild<QPushButton*>("Report6")->isEnabled());
        QVERIFY(!none.findChild<QToolButton*>("BtnSMS")->isEnabled());
        MainWindow all(endpoint(), everyRight());
        QVERIFY(all.findChild<QPushButton*>("BtnUnitOrgan")->isEnabled());
        QVERIFY(all.findChild<QPushButton*>("BtnCompany")->isEnabled());
        // The calendar button is governed by a right this user lacks, so it must be disabled.
        QVERIFY(!none.findChild<QPushButton*>("BtnDefineCalender")->isEnabled());
        QVERIFY(!all.findChild<QPushButton*>("BtnChangePass")->isHidden());
        // Every planned command is built now: none is left disabled with the hint.
        for (const QPushButton* b : all.findChildren<QPushButton*>())
            QVERIFY2(b->toolTip() != QString(kSoonHint), qPrintable(b->objectName()));
    }

    void scopeButtonsEnableTheirBoxesAndTheSelectionResolves()
    {
        MainWindow w(endpoint(), everyRight());
        auto* person = w.findChild<QRadioButton*>("rbtnThisPerson");
        auto* group = w.findChild<QRadioButton*>("rbtnThisGroup");
        auto* persons = w.findChild<QComboBox*>("cxLookupComboBoxPerson");
        auto* groups = w.findChild<QComboBox*>("cxLookupComboBoxGroups");
        // Until a scope button is checked, neither lookup box can be used.
        QVERIFY(!persons->isEnabled() && !groups->isEnabled());
        person->setChecked(true);
        QVERIFY(persons->isEnabled() && !groups->isEnabled());
        group->setChecked(true);
        QVERIFY(!persons->isEnabled() && groups->isEnabled());
        // Checking the group button must not select a group by itself.
        QCOMPARE(groups->currentIndex(), -1);

        w.findChild<JalaliDateEdit*>("txtFromDate")->setMaskedText("1403/07/01");
        w.findChild<JalaliDateEdit*>("txtToDate")->setMaskedText("1403/07/10");
        person->setChecked(true);
        persons->setCurrentIndex(0);
        // From 1403/07/01 to 1403/07/10, with the first person chosen, the selection names that
        // one person and begins on 2024/09/22 in the Gregorian calendar.
        const calc::WorkSelection s = w.workSelection();
        QVERIFY(s.scope.kind == calc::PersonScope::Kind::Person);
        QCOMPARE(s.persons.ids(), QList<int>{persons->currentData().toInt()});
        QCOMPARE(s.days.firstGregorianText(), QString("2024/09/22"));
        // The person button without a chosen row stands for everyone.
        group->setChecked(true);
        QVERIFY(w.workSelection().persons.isEveryone());

        // With the end date cleared, workSelection() must throw a UserError; if it returns
        // instead, QFAIL ends the case.
        w.findChild<JalaliDateEdit*>("txtToDate")->clear();
        try {
            w.workSelection();
            QFAIL("an empty period was accepted");
        } catch (const UserError& e) {
            QCOMPARE(QString::fromStdString(e.message()), QString(calc::kNoPeriodMessage));
        }
    }

    void windowAndCommandLineRefuseABackwardPeriodAlike()
    {
        MainWindow w(endpoint(), everyRight());
        w.quietMessages = true;
        w.findChild<JalaliDateEdit*>("txtFromDate")->setMaskedText("1403/07/10");
        w.findChild<JalaliDateEdit*>("txtToDate")->setMaskedText("1403/07/01");
        // runCommand still returns true: the command ran, showed the reversed-period message and
        // started no job, which is why busy() is false.
        QVERIFY(w.runCommand("LblCalcAllPerson"));
        QVERIFY(!w.busy());
        QVERIFY(w.shownMessages.last().startsWith(calc::kReversedPeriodMessage));
        // The command line, given the same backward dates, must print the very text the window
        // showed.
        QCOMPARE(cliMessage({"calc", "--from", "1403/07/10", "--to", "1403/07/01"}), w.shownMessages.last());
    }

    void commandsComeFromTheRegistry()
    {
        CommandRegistry r;
        int ran = 0;
        // A carries a null action, so it is not built yet; B needs no right; T is A's copy on the
        // top bar, linked through the field that holds A.
        r.add({"A", "الف", "گروه", CommandPage::Commands, db::Right::SMS, nullptr, {}, false});
        r.add({"B", "ب", "گروه", CommandPage::Commands, {}, [&](CommandHost&) { ++ran; }, {}, false});
        r.add({"T", "ت", "بالا", CommandPage::TopBar, db::Right::SMS, nullptr, "A", false});
        {
            // Not built yet: disabled with its hint, for every user; the top bar's copy too.
            MainWindow w(endpoint(), everyRight(), r);
            QVERIFY(!w.findChild<QPushButton*>("A")->isEnabled());
            QCOMPARE(w.findChild<QPushButton*>("A")->toolTip(), QString(kSoonHint));
            QVERIFY(!w.findChild<QToolButton*>("T")->isEnabled());
            // A command without an action refuses to run even for a user with every right.
            QVERIFY(!w.runCommand("A"));
        }
        // Its subsystem registers it: it takes the placeholder's place.
        r.add({"A", "الف", "گروه", CommandPage::Commands, db::Right::SMS, [&](CommandHost&) { ran += 10; },
            {}, false});
        // Adding A again keeps it at the front of the list, so the new definition replaced the
        // placeholder instead of being appended.
        QCOMPARE(r.commands().front().id, QString("A"));
        MainWindow none(endpoint(), userWith({}), r);
        QVERIFY(!none.findChild<QPushButton*>("A")->isEnabled()); // the right is declared on the command
        QVERIFY(!none.findChild<QToolButton*>("T")->isEnabled());
        QVERIFY(!none.runCommand("A"));
        // B declares no right, so it runs for a user who has none; ran is now 1.
        QVERIFY(none.runCommand("B"));
        MainWindow sms(endpoint(), userWith({db::Right::SMS}), r);
        QVERIFY(sms.findChild<QToolButton*>("T")->isEnabled());
        // T runs A's action, adding 10 to the 1 from B, which gives 11.
        sms.findChild<QToolButton*>("T")->click();
        QCOMPARE(ran, 11);
        QVERIFY(sms.findChild<QAction*>("actA")->isEnabled()); // the menus follow the same rules
        QVERIFY(!none.findChild<QAction*>("actA")->isEnabled());
    }

    void dataEntryFlow()
    {
        // The posts reference list opens in a generic editor; the spy counts each message the
        // editor shows.
        masterdata::ui::SimpleEditor editor(*db_, *masterdata::FindReferenceList("posts"));
        editor.setProperty("quietMessages", true);
        QSignalSpy messages(&editor, &DataEntryWindow::messageShown);
        // Page 0 is the list and page 1 the details; insert switches to the details and cancel
        // back to the list.
        QCOMPARE(editor.pages()->currentIndex(), 0);
        editor.action("insert")->trigger();
        QCOMPARE(editor.pages()->currentIndex(), 1);
        QCOMPARE(editor.mode(), DataEntryWindow::Inserting);
        editor.action("cancel")->trigger();
        QCOMPARE(editor.pages()->currentIndex(), 0);
        QCOMPARE(editor.mode(), DataEntryWindow::Browsing);

        // A check refuses the save: the window stays in editing with what was typed.
        editor.action("insert")->trigger();
        // Only the code is filled, so the save is refused with one message, and the window stays
        // on the details in insert mode with 77 still typed.
        qobject_cast<QLineEdit*>(editor.editor("POSTCODE"))->setText("77");
        editor.action("post")->trigger();
        QCOMPARE(messages.count(), 1);
        QCOMPARE(editor.pages()->currentIndex(), 1);
        QCOMPARE(editor.mode(), DataEntryWindow::Inserting);
        QCOMPARE(qobject_cast<QLineEdit*>(editor.editor("POSTCODE"))->text(), QString("77"));

        // With the name filled, the save goes through: the window returns to the list, which shows
        // the one row, and IOPOSTS holds code 77.
        qobject_cast<QLineEdit*>(editor.editor("POSTNAME"))->setText("کارشناس");
        editor.action("post")->trigger();
        QCOMPARE(editor.pages()->currentIndex(), 0);
        QCOMPARE(editor.rowCount(), 1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM IOPOSTS WHERE POSTCODE = '77'"), 1);

        // The search row filters as the user types; leaving the details by hand drops a change.
        editor.searchBox()->setText("نبود");
        QCOMPARE(editor.rowCount(), 0);
        editor.searchBox()->clear();
        editor.selectRow(0);
        // A double-click on the selected row opens it for editing.
        emit editor.list()->doubleClicked(editor.list()->currentIndex());
        QCOMPARE(editor.mode(), DataEntryWindow::Editing);
        qobject_cast<QLineEdit*>(editor.editor("POSTNAME"))->setText("تغيير");
        // Returning to the list page by hand ends editing without saving, so the changed name
        // never reaches the table.
        editor.pages()->setCurrentIndex(0);
        QCOMPARE(editor.mode(), DataEntryWindow::Browsing);
        QCOMPARE(scalar("SELECT COUNT(*) FROM IOPOSTS WHERE POSTNAME = 'تغيير'"), 0);
    }

    void masterDetailWindowSavesTheDetailRowsWithTheMaster()
    {
        FormDef master;
        master.title = "تقويم";
        // The master form has two required fields, a year and a text, each with its width.
        master.fields << FieldDef{"CALENDERMASTERYEAR", "سال", FieldKind::Integer, true, 4}
                      << FieldDef{"CALENDERMASTERNAME", "شرح", FieldKind::Text, true, 100};
        const QList<FieldDef> detail{{"CALENDERDETAILMONTH", "ماه", FieldKind::Integer, true, 2},
            {"CALENDERDETAILIDAY", "روز", FieldKind::Integer, true, 2},
            {"CALENDERDETAILIDAYTYPE", "نوع روز", FieldKind::Integer, true, 3}};
        // The master row lives in IOCALENDERMASTER, keyed by CALENDERMASTERID; its detail rows
        // share that key in IOCALENDERDETAIL and come back ordered by month, then day.
        auto service = std::make_unique<services::MasterDetailService>(*db_,
            services::StoredTable{
                "IOCALENDERMASTER", "CALENDERMASTERID", {"CALENDERMASTERYEAR", "CALENDERMASTERNAME"}, {}},
            services::DetailTable{"IOCALENDERDETAIL", "CALENDERMASTERID",
                {"CALENDERDETAILMONTH", "CALENDERDETAILIDAY", "CALENDERDETAILIDAYTYPE"},
                "CALENDERDETAILMONTH, CALENDERDETAILIDAY"});
        MasterDetailWindow w(std::move(service), master, detail);
        w.setProperty("quietMessages", true);
        w.action("insert")->trigger();
        // Year 1499 is used to find the saved master row again below.
        qobject_cast<QLineEdit*>(w.editor("CALENDERMASTERYEAR"))->setText("1499");
        qobject_cast<QLineEdit*>(w.editor("CALENDERMASTERNAME"))->setText("آزمايشي");
        w.addDetailRow(
            {{"CALENDERDETAILMONTH", 1}, {"CALENDERDETAILIDAY", 1}, {"CALENDERDETAILIDAYTYPE", 4}});
        w.addDetailRow(
            {{"CALENDERDETAILMONTH", 1}, {"CALENDERDETAILIDAY", 2}, {"CALENDERDETAILIDAYTYPE", 4}});
        // One post() writes the master and both detail rows; the detail count is then checked
        // under the id the database gave the master.
        QVERIFY(w.post());
        const QString id = QString::number(
            scalar("SELECT CALENDERMASTERID FROM IOCALENDERMASTER WHERE CALENDERMASTERYEAR = 1499"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM IOCALENDERDETAIL WHERE CALENDERMASTERID = " + id), 2);

        // The saved row's position in the list is not known, so each row is selected in turn until
        // its year is 1499.
        for (int r = 0; r < w.rowCount(); ++r)
            if (w.selectRow(r) && w.currentRecord().value("CALENDERMASTERYEAR").toInt() == 1499)
                break;
        w.action("edit")->trigger();
        QCOMPARE(w.detailRows().size(), 2);
        // Removing row 0 drops day 1; after the post, only the row for day 2 is left.
        w.removeDetailRow(0);
        QVERIFY(w.post());
        QCOMPARE(scalar("SELECT COUNT(*) FROM IOCALENDERDETAIL WHERE CALENDERMASTERID = " + id), 1);
        QCOMPARE(scalar("SELECT CALENDERDETAILIDAY FROM IOCALENDERDETAIL WHERE CALENDERMASTERID = " + id), 2);
    }

    void usersWindowRefusesDifferentPasswords()
    {
        UsersWindow users(*db_);
        users.setProperty("quietMessages", true);
        QSignalSpy messages(&users, &DataEntryWindow::messageShown);
        // Counts the users first so each later check compares against that count.
        const int before = scalar("SELECT COUNT(*) FROM IOUSERS");
        users.action("insert")->trigger();
        qobject_cast<QLineEdit*>(users.editor("USERLOGINNAME"))->setText("clerk2");
        qobject_cast<QLineEdit*>(users.editor("Password1"))->setText("abc");
        qobject_cast<QLineEdit*>(users.editor("Password2"))->setText("abd");
        // Different passwords give one message, the mismatch text; the insert is undone and no row
        // is added.
        users.action("post")->trigger();
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), QString(masterdata::kPasswordMismatchMessage));
        QCOMPARE(users.mode(), DataEntryWindow::Browsing); // the change is undone
        QCOMPARE(scalar("SELECT COUNT(*) FROM IOUSERS"), before);

        users.action("insert")->trigger();
        qobject_cast<QLineEdit*>(users.editor("USERLOGINNAME"))->setText("clerk2");
        qobject_cast<QLineEdit*>(users.editor("Password1"))->setText("abc");
        qobject_cast<QLineEdit*>(users.editor("Password2"))->setText("abc");
        // Ticking AccessInOut gives the new user the InOut right and nothing else; logging in as
        // clerk2 proves both.
        qobject_cast<QCheckBox*>(users.editor("AccessInOut"))->setChecked(true);
        users.action("post")->trigger();
        QCOMPARE(scalar("SELECT COUNT(*) FROM IOUSERS"), before + 1);
        const db::AppUser clerk = db::Login(*db_, "clerk2", "abc");
        QVERIFY(clerk.has(db::Right::InOut));
        QVERIFY(!clerk.has(db::Right::Users));

        // The same name again: the window and the command line say the same.
        users.action("insert")->trigger();
        // CLERK2 differs from clerk2 only in case, yet the save is refused and the window stays in
        // insert mode, so names are compared without regard to case.
        qobject_cast<QLineEdit*>(users.editor("USERLOGINNAME"))->setText("CLERK2");
        qobject_cast<QLineEdit*>(users.editor("Password1"))->setText("x");
        qobject_cast<QLineEdit*>(users.editor("Password2"))->setText("x");
        users.action("post")->trigger();
        QCOMPARE(users.mode(), DataEntryWindow::Inserting); // kept for correcting
        // The command line reads the password from a file; adding the same name there must print
        // the message the window showed.
        QTemporaryDir dir;
        QFile password(dir.filePath("p"));
        QVERIFY(password.open(QIODevice::WriteOnly));
        password.write("x\n");
        password.close();
        QCOMPARE(cliMessage({"user", "add", "CLERK2", "--password-file", password.fileName()}),
            messages.last().at(0).toString());
        QCOMPARE(scalar("SELECT COUNT(*) FROM IOUSERS"), before + 1);
    }

    void theMainWindowFitsASmallScreenAndEveryCommandScrollsIntoView()
    {
        MainWindow w(endpoint(), everyRight());
        w.quietMessages = true;
        // Nothing holds the window taller than a 1366×768 laptop's screen
        // less its panel, nor wider.
        const QSize least = w.minimumSizeHint().expandedTo(w.minimumSize());
        // The smallest size the window allows must fit within 1366 wide and 700 high.
        QVERIFY2(least.height() <= 700 && least.width() <= 1366,
            qPrintable(QString("%1×%2").arg(least.width()).arg(least.height())));
        // At either size the window must take exactly the size asked for and keep its status bar
        // visible.
        for (const QSize size : {QSize(1366, 720), QSize(1920, 1040)}) {
            w.resize(size);
            w.show();
            QCoreApplication::processEvents();
            QCOMPARE(w.size(), size);
            QVERIFY(w.statusBar()->isVisible());
        }
        // A command below the fold is reached by scrolling its page.
        for (const QString& id : {QString("BtnCompany"), QString("BtnEditForms"), QString("LblCalcAllPerson"),
                 QString("Report7")}) {
            auto* button = w.findChild<QPushButton*>(id);
            QVERIFY2(button, qPrintable(id));
            QWidget* up = button->parentWidget();
            while (up && !qobject_cast<QScrollArea*>(up))
                up = up->parentWidget();
            QVERIFY2(up, qPrintable(id + " is not on a page that scrolls"));
        }
    }

    void everyCommandIsInItsMenuOnce()
    {
        MainWindow w(endpoint(), everyRight());
        QStringList titles;
        QStringList actions;
        // Collects each top menu's title and the object name of every action under it; putting
        // both lists into sets shows any repeats.
        for (const QAction* menu : w.menuBar()->actions()) {
            titles << menu->text();
            for (const QAction* a : menu->menu()->actions())
                actions << a->objectName();
        }
        QCOMPARE(QSet<QString>(titles.begin(), titles.end()).size(), titles.size());
        QCOMPARE(QSet<QString>(actions.begin(), actions.end()).size(), actions.size());
        // Each command in the definitions group that is not on the top bar counts one, since a
        // true comparison adds 1; the menu named after that group must hold exactly that many
        // actions.
        int definitions = 0;
        for (const CommandDef& c : StandardCommands().commands())
            definitions += c.group == "تعاريف" && c.page != CommandPage::TopBar;
        QCOMPARE(w.findChild<QMenu*>("menuتعاريف")->actions().size(), definitions);
    }

    void theTitleStatusBarKeysAndPicturesTellWhereTheClerkIs()
    {
        MainWindow w(endpoint(), everyRight());
        w.quietMessages = true;
        // The platform adds the program's name to a title that does not end with it.
        QVERIFY(w.windowTitle().endsWith(kAppTitle));
        // The program's name must appear once, at the end of the title.
        QCOMPARE(w.windowTitle().count(kAppTitle), 1);
        QVERIFY(w.findChild<QLabel*>("StatusUser")->text().contains("clerk"));
        QVERIFY(w.findChild<QLabel*>("StatusDatabase")->text().contains(dir_.filePath("IODB.sqlite")));
        w.findChild<JalaliDateEdit*>("txtFromDate")->setMaskedText("1403/08/01");
        w.findChild<JalaliDateEdit*>("txtToDate")->setMaskedText("1403/08/30");
        // Setting the two dates updates the status bar's period label straight away.
        const QString period = w.findChild<QLabel*>("StatusPeriod")->text();
        QVERIFY2(period.contains("1403/08/01") && period.contains("1403/08/30"), qPrintable(period));

        const struct {
            const char* id;
            const char* key;
        } daily[] = {{"BtnConnection", "F2"}, {"BtnRead", "F3"}, {"BtnSaveTrafic", "F4"},
            {"LblCalcAllPerson", "F5"}, {"BtnReport", "F6"}};
        for (const auto& d : daily) {
            auto* key = w.findChild<QShortcut*>(QString("key") + d.id);
            QVERIFY2(key, d.id);
            QCOMPARE(key->key(), QKeySequence(d.key));
        }
        // The key does what the button does.
        w.show();
        auto* area = w.findChild<QMdiArea*>();
        QVERIFY(area->currentSubWindow());
        QCOMPARE(area->currentSubWindow()->windowTitle(), QString("صفحه اصلي"));
        emit w.findChild<QShortcut*>("keyBtnReport")->activated();
        QVERIFY(area->currentSubWindow());
        QCOMPARE(area->currentSubWindow()->windowTitle(), QString("محاسبات و گزارشات"));
        // Each top-bar button that has both a name and a text must carry an icon.
        for (const QToolButton* b : w.findChild<QToolBar*>("TopBar")->findChildren<QToolButton*>())
            if (!b->objectName().isEmpty() && !b->text().isEmpty())
                QVERIFY2(!b->icon().isNull(), qPrintable(b->objectName()));
    }

    void aWindowThatClosesItselfTakesItsTab()
    {
        MainWindow w(endpoint(), everyRight());
        w.quietMessages = true;
        auto* area = w.findChild<QMdiArea*>();
        const int pages = area->subWindowList().size();
        // Opening the organisation command adds one sub-window.
        QVERIFY(w.runCommand("BtnCompany"));
        QCOMPARE(area->subWindowList().size(), pages + 1);
        auto* organisation = w.findChild<masterdata::ui::OrganisationWindow*>();
        QVERIFY(organisation);
        organisation->quietMessages = true;
        organisation->findChild<QLineEdit*>("MOSHAKHASATSAZMANNAME")->setText("شرکت نمونه");
        organisation->findChild<QPushButton*>("btnSave")->click();
        // Saving closes that window; the count is polled because the sub-window may be removed
        // only after more events are processed.
        QTRY_COMPARE(area->subWindowList().size(), pages);
    }

    void aPeriodChosenInTheFilterBecomesTheSessions()
    {
        MainWindow w(endpoint(), everyRight());
        w.quietMessages = true;
        w.findChild<JalaliDateEdit*>("txtFromDate")->setMaskedText("1403/07/01");
        w.findChild<JalaliDateEdit*>("txtToDate")->setMaskedText("1403/07/30");
        QString offered;
        // The filter dialog opens modally inside runCommand, and this timer fills it in from
        // within that loop; if no filter dialog is up, offered stays empty and the compare below
        // fails.
        QTimer::singleShot(0, [&offered] {
            auto* filter = qobject_cast<FilterDialog*>(QApplication::activeModalWidget());
            if (!filter)
                return;
            offered = filter->selection()->from();
            filter->selection()->fromBox()->setMaskedText("1403/07/05");
            filter->selection()->toBox()->setMaskedText("1403/07/06");
            filter->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        QVERIFY(w.runCommand("BtnSaveTrafic"));
        // The dialog first offered the window's period; after Ok, the period chosen there becomes
        // the window's own and shows in the status bar.
        QCOMPARE(offered, QString("1403/07/01")); // it opened on the session's period
        QCOMPARE(w.periodFrom(), QString("1403/07/05"));
        QCOMPARE(w.periodTo(), QString("1403/07/06"));
        QVERIFY(w.findChild<QLabel*>("StatusPeriod")->text().contains("1403/07/05"));
    }

    void qtsOwnBoxesAndFileDialogsArePersianAndRightToLeft()
    {
        // Qt's own words come from its Persian translations.
        QMessageBox box(
            QMessageBox::Information, "عمليات", "انجام شد", QMessageBox::Ok | QMessageBox::Cancel);
        // True when any character lies in the Unicode Arabic block, U+0600 to U+06FF, which also
        // holds the Persian letters.
        const auto persian = [](const QString& text) {
            for (const QChar c : text)
                if (c.unicode() >= 0x0600 && c.unicode() <= 0x06FF)
                    return true;
            return false;
        };
        QVERIFY2(
            persian(box.button(QMessageBox::Ok)->text()), qPrintable(box.button(QMessageBox::Ok)->text()));
        QVERIFY(persian(box.button(QMessageBox::Cancel)->text()));
        // Wide enough for its title, which a short text used to cut.
        box.show();
        // Shown, the box must be at least 40 pixels wider than its title's text.
        QVERIFY(box.width() >= box.fontMetrics().horizontalAdvance(box.windowTitle()) + 40);
        box.close();

        MainWindow w(endpoint(), everyRight());
        testing::SeenFileDialog seen;
        // The next file dialog is answered with nothing; seen records its direction and its button
        // and label texts.
        testing::AnswerNextFileDialog(seen, {});
        QVERIFY(w.runCommand("BtnRestor"));
        QVERIFY(seen.shown);
        QCOMPARE(seen.direction, Qt::RightToLeft);
        QVERIFY2(persian(seen.acceptText), qPrintable(seen.acceptText));
        QVERIFY2(persian(seen.lookInText), qPrintable(seen.lookInText));

        // A box of several lines (the organisation's address) starts at the
        // right, even while empty.
        w.show();
        QVERIFY(w.runCommand("BtnCompany"));
        auto* memo = w.findChild<QPlainTextEdit*>("MOSHAKHASATSAZMANADDRESS");
        QVERIFY(memo);
        memo->clear();
        QCoreApplication::processEvents();
        // In an empty box the cursor must stand in the right half of the viewport, and it stays
        // there at the start of a Persian text.
        QVERIFY(memo->cursorRect().x() > memo->viewport()->width() / 2);
        memo->setPlainText("تهران، خيابان آزادي");
        memo->moveCursor(QTextCursor::Start);
        QVERIFY(memo->cursorRect().x() > memo->viewport()->width() / 2);
    }

    void calculationStartsAndStopsFromTheWindow()
    {
        MainWindow w(endpoint(), everyRight());
        w.quietMessages = true;
        w.findChild<JalaliDateEdit*>("txtFromDate")->setMaskedText("1403/07/01");
        w.findChild<JalaliDateEdit*>("txtToDate")->setMaskedText("1403/07/30");
        QSignalSpy finished(&w, &MainWindow::jobFinished);

        // The click starts the run in the background: busy() is true until jobFinished arrives,
        // with up to a minute allowed.
        w.findChild<QPushButton*>("LblCalcAllPerson")->click();
        QVERIFY(w.busy());
        QVERIFY(finished.wait(60000));
        QCOMPARE(w.shownMessages.last(), QString(calc::kRunFinishedMessage));
        QVERIFY(w.findChild<QListWidget*>("lbxError")->count() > 0);
        const int rows = scalar("SELECT COUNT(*) FROM IOFILEREPORT");
        // One row per employee per day, minus thirty for each person who left before the month:
        // with 300 employees and, say, 12 leavers, that is 9000 − 360 = 8640.
        QCOMPARE(rows,
            300 * 30
                - scalar("SELECT COUNT(*) FROM IOPERSONELS WHERE PERSONELSTARIKHTARK < '1403/07/01'") * 30);
        // Marks every row so the stopped run below can be shown to have left them untouched.
        db_->exec("UPDATE IOFILEREPORT SET ShiftName = 'old'");

        w.findChild<QPushButton*>("LblCalcAllPerson")->click();
        // While a run is going its button is disabled, so a second one cannot start.
        QVERIFY(!w.findChild<QPushButton*>("LblCalcAllPerson")->isEnabled()); // one job at a time
        w.stopProcess();
        QVERIFY(finished.wait(60000));
        QCOMPARE(w.shownMessages.last(), QString(calc::kRunStoppedMessage));
        // After the stop, the same number of rows still carry old, so the stopped run replaced
        // none of them.
        QCOMPARE(scalar("SELECT COUNT(*) FROM IOFILEREPORT WHERE ShiftName = 'old'"), rows);
    }

    void aDemoSmsRunReachesTheDemoStaff()
    {
        // SMS sending is switched on for this run alone and the row is deleted right after, so no
        // later case sees it.
        db_->exec("INSERT INTO SMSConfig (SMSEnable, SKarkard) VALUES (1, 1)");
        const auto dry = testing::runCli({"--db", connection_, "sms", "--from", "1403/07/01", "--to",
            "1403/07/03", "--endpoint", "http://127.0.0.1:9/none", "--dry-run"});
        db_->exec("DELETE FROM SMSConfig");
        QCOMPARE(dry.status, 0);
        // More than 100 lines of the dry run's output must begin with 0912; the count adds one if
        // the first line does, since it has no newline before it.
        QVERIFY2(dry.out.count("\n0912") + dry.out.startsWith("0912") > 100, qPrintable(dry.out.left(400)));
    }

    void restoreAsksBeforeReplacingAndNamesTheFile()
    {
        MainWindow w(endpoint(), everyRight());
        w.quietMessages = true;
        QTemporaryDir dir;
        const QString file = dir.filePath("آبان.bak");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("whatever");
        f.close();
        // Answering no to the question: only that question is shown, and the number of people
        // stays the same.
        w.quietAnswer = false;
        const int people = scalar("SELECT COUNT(*) FROM IOPERSONELS");
        backup::ui::RestoreFrom(w, file);
        QCOMPARE(w.shownMessages.size(), 1); // the question, and nothing after "no"
        const QString question = w.shownMessages.last();
        QVERIFY(question.startsWith(backup::kRestoreWarning));
        // The question must name the file in the platform's own separators and carry a date and
        // time whose year begins with 13 or 14.
        QVERIFY(question.contains(QDir::toNativeSeparators(file)));
        QVERIFY2(question.contains(QRegularExpression("1[34]\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d")),
            qPrintable(question));
        QCOMPARE(scalar("SELECT COUNT(*) FROM IOPERSONELS"), people);
    }

    void reportPageFilesHaveNamesAClerkKnowsAndTheRightShape()
    {
        MainWindow w(endpoint(), everyRight());
        w.quietMessages = true;
        QTemporaryDir dir;
        auto* persons = w.findChild<QComboBox*>("cxLookupComboBoxPerson");
        w.findChild<QRadioButton*>("rbtnThisPerson")->setChecked(true);

        // "خروجي اکسل" over days not calculated: said so, and no file.
        w.findChild<JalaliDateEdit*>("txtFromDate")->setMaskedText("1403/09/01");
        w.findChild<JalaliDateEdit*>("txtToDate")->setMaskedText("1403/09/03");
        persons->setCurrentIndex(0);
        testing::SeenFileDialog asked;
        testing::AnswerNextFileDialog(asked, dir.filePath("none.xlsx"));
        QVERIFY(w.runCommand("Report_attendance-tsv"));
        QTRY_VERIFY_WITH_TIMEOUT(!w.busy(), 60000);
        QCOMPARE(w.shownMessages.last(), QString(reports::kNoCalculatedDaysMessage));
        QVERIFY(!QFile::exists(dir.filePath("none.xlsx")));

        // A person whose days are calculated.
        w.findChild<JalaliDateEdit*>("txtFromDate")->setMaskedText("1403/07/01");
        w.findChild<JalaliDateEdit*>("txtToDate")->setMaskedText("1403/07/03");
        // Calculating the three days through the command line with --quiet must print nothing to
        // standard error.
        QCOMPARE(cliMessage({"calc", "--from", "1403/07/01", "--to", "1403/07/03", "--quiet"}), QString());
        // Chooses the lowest PersonID that has a calculated row on 1403/07/02, so the export below
        // has days to write.
        persons->setCurrentIndex(
            persons->findData(scalar("SELECT MIN(PersonID) FROM IOFILEREPORT WHERE Date = '1403/07/02'")));
        QVERIFY(persons->currentIndex() >= 0);

        // "خروجي اکسل": a workbook for .xlsx, the tab-separated text for .xls.
        const struct {
            const char* name;
            QByteArray starts;
        } sheets[] = {{"days.xlsx", "PK"}, {"days.xls", "'"}};
        for (const auto& sheet : sheets) {
            testing::SeenFileDialog seen;
            testing::AnswerNextFileDialog(seen, dir.filePath(sheet.name));
            QVERIFY(w.runCommand("Report_attendance-tsv"));
            QVERIFY(seen.shown);
            QCOMPARE(seen.suggested, QString("خروجي اکسل 1403-07-01 تا 1403-07-03.xlsx"));
            // The export runs in the background, so this waits up to a minute for it to end with a
            // file that is not empty.
            QTRY_VERIFY2_WITH_TIMEOUT(!w.busy() && QFileInfo(dir.filePath(sheet.name)).size() > 0,
                qPrintable(w.shownMessages.join(" | ")), 60000);
            QFile written(dir.filePath(sheet.name));
            QVERIFY2(written.open(QIODevice::ReadOnly), sheet.name);
            QVERIFY2(written.read(2).startsWith(sheet.starts), sheet.name);
        }

        // The text file: refused without a layout, pointing to its window,
        // before any file is asked for.
        db_->exec("DELETE FROM IOExportTextFormat");
        const int shown = w.shownMessages.size();
        testing::SeenFileDialog none;
        QVERIFY(w.runCommand("lblTextFileExport"));
        QCOMPARE(w.shownMessages.size(), shown + 1);
        QCOMPARE(w.shownMessages.last(), QString(exports::kNoSummaryLayoutMessage));
        QVERIFY(w.shownMessages.last().contains(exports::kLayoutTitle));
        QVERIFY(!none.shown);
        // The command line must refuse the summary export with the same text.
        QCOMPARE(cliMessage({"export", "summary", "--from", "1403/07/01", "--to", "1403/07/03", "--out",
                     dir.filePath("s.txt")}),
            w.shownMessages.last());
        // One column is enough for the text export to go ahead.
        db_->exec("INSERT INTO IOExportTextFormat (ColNo, fldName, fldLen, Seprator, fillSpaceChar, Align, "
                  "Format) VALUES (1, 'CardNo', 8, '', ' ', 0, 0)");
        testing::SeenFileDialog seen;
        // The answer has no extension, and the file written is summary.txt.
        testing::AnswerNextFileDialog(seen, dir.filePath("summary"));
        QVERIFY(w.runCommand("lblTextFileExport"));
        QCOMPARE(seen.suggested, QString("خروجي فايل متني 1403-07-01 تا 1403-07-03"));
        QTRY_VERIFY2_WITH_TIMEOUT(!w.busy() && QFileInfo(dir.filePath("summary.txt")).size() > 0,
            qPrintable(w.shownMessages.join(" | ")), 60000);
    }
};

// The widget cases need a QApplication, and the program's application setup runs before any window
// is built.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    SetUpApplication(app);
    ShellUiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "shell_ui_test.moc"
