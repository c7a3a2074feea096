/*
 * Walks the first-start guide offscreen against a new SQLite file per case, then checks what each
 * walk leaves in the database. freshConnection numbers those files, so no two cases share rows.
 * fillAdministrator and pageError reach the guide's widgets by object name, so the guide's boxes
 * and its error label must keep those names. The first case enters through the login dialog and
 * answers the modal guide from a zero-delay timer. The second skips one page at a time and then
 * opens the main window. The third runs the guide a second time on a database the first run
 * filled.
 */
#include "db/database.h"
#include "db/organisation.h"
#include "db/users.h"
#include "desktop/first_start_guide.h"
#include "desktop/login_dialog.h"
#include "desktop/main_window.h"
#include "forms/application_style.h"
#include "masterdata/calendars.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace qelvan;
using namespace qelvan::desktop;

namespace {

// Runs sql on db's connection, steps to the first row and returns its first column as an int. A
// failed exec or an empty result throws with the SQL text instead of returning, so a broken query
// is never compared as if it were zero.
int Scalar(db::Database& db, const QString& sql)
{
    QSqlQuery q(db.sql());
    if (!q.exec(sql) || !q.next())
        throw std::runtime_error("query failed: " + sql.toStdString());
    return q.value(0).toInt();
}

} // namespace

class FirstStartUiTest : public QObject {
    Q_OBJECT

private:
    // Holds every database file the cases create; the directory and its files go when the test
    // object is destroyed.
    QTemporaryDir dir_;
    // Counts the databases handed out so far; freshConnection pre-increments it, so the first call
    // names fresh1.sqlite and the second fresh2.sqlite.
    int databases_ = 0;

    // Builds an SQLite connection string to a file that does not exist yet, so the guide and the
    // login always meet an empty database.
    QString freshConnection()
    {
        return "Provider=SQLite;Data Source=" + dir_.filePath(QString("fresh%1.sqlite").arg(++databases_));
    }

    // Types the same password twice so the administrator page's check lets next() pass; every case
    // that builds the guide itself calls this before walking the pages.
    static void fillAdministrator(FirstStartGuide& guide)
    {
        guide.findChild<QLineEdit*>("edtAdminName")->setText("boss");
        guide.findChild<QLineEdit*>("edtAdminPassword")->setText("Secret-1");
        guide.findChild<QLineEdit*>("edtAdminRepeat")->setText("Secret-1");
    }

    // Reads the error label of the page now shown; after next() refuses to move, this is the text
    // that says why.
    static QString pageError(FirstStartGuide& guide)
    {
        return guide.currentPage()->findChild<QLabel*>("lblPageError")->text();
    }

private slots:
    // Test mode points QStandardPaths at test locations, so anything the windows save lands there
    // and not in the user's own settings.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The login window tells how to begin; Enter on an empty database walks
    // the guide and ends logged in, the office set up as the pages said.
    void theGuideFromTheLoginEndsLoggedInWithTheOfficeSetUp()
    {
        // A fresh file has no users, which is why the login must show its lblNoUser hint.
        const QString connection = freshConnection();
        LoginDialog login(connection);
        login.quietMessages = true;
        QVERIFY(!login.findChild<QLabel*>("lblNoUser")->isHidden());

        // enter() opens the guide modally and blocks in its own event loop; a zero-delay timer
        // fires inside that loop, when activeModalWidget() is the guide. A failed check in the
        // lambda only returns from the lambda, so walked tells the outer test that the walk
        // reached its end.
        bool walked = false;
        QTimer::singleShot(0, [&] {
            auto* guide = qobject_cast<FirstStartGuide*>(QApplication::activeModalWidget());
            QVERIFY(guide);
            QCOMPARE(guide->button(QWizard::NextButton)->text(), QString("بعدي"));
            guide->findChild<QLineEdit*>("edtOrganisation")->setText("دفتر آزمايش");
            guide->next();
            QCOMPARE(guide->currentId(), int(FirstStartGuide::Administrator));
            QVERIFY(!guide->button(QWizard::CustomButton1)->isEnabled()); // no skipping the administrator
            guide->findChild<QLineEdit*>("edtAdminName")->setText("boss");
            guide->findChild<QLineEdit*>("edtAdminPassword")->setText("Secret-1");
            // A repeat that differs from the password must keep the guide on the administrator
            // page.
            guide->findChild<QLineEdit*>("edtAdminRepeat")->setText("other");
            guide->next();
            QCOMPARE(guide->currentId(), int(FirstStartGuide::Administrator));
            QCOMPARE(pageError(*guide), QString("رمز عبور مجدد صحيح نمي باشد"));
            guide->findChild<QLineEdit*>("edtAdminRepeat")->setText("Secret-1");
            guide->next();
            // Day length is typed as hours and minutes; the IOMOSHAKHASATSAZMAN check below
            // expects the same text, 07:20, to be stored.
            guide->findChild<QLineEdit*>("edtDayLength")->setText("07:20");
            guide->next();
            guide->findChild<QRadioButton*>("rbtnThursdayHoliday")->setChecked(true);
            guide->next();
            // Choosing the year refills the holiday list, which must hold more than twenty entries
            // for 1404.
            guide->findChild<QSpinBox*>("spnYear")->setValue(1404);
            QVERIFY(guide->findChild<QListWidget*>("lstHolidays")->count() > 20);
            QVERIFY(guide->findChild<QListWidget*>("lstHolidays")->item(0)->text().contains("عيد نوروز"));
            guide->next();
            guide->findChild<QLineEdit*>("edtShiftFrom")->setText("07:30");
            guide->next();
            // The shift page is followed by Sample, the last page, whose Finish button closes the
            // guide.
            QCOMPARE(guide->currentId(), int(FirstStartGuide::Sample));
            walked = true;
            guide->button(QWizard::FinishButton)->click();
        });
        // enter() returns true only after the guide finished and the new administrator was logged
        // in.
        QVERIFY(login.enter());
        QVERIFY(walked);
        QCOMPARE(login.user().loginName, QString("boss"));
        QVERIFY(login.user().has(db::Right::Users));
        QVERIFY(login.lastMessage().startsWith(kStartedMessage));

        // Opens a second handle on the same file so the checks read what the guide wrote.
        db::Database db = db::Database::open(connection);
        QCOMPARE(Scalar(db,
                     "SELECT COUNT(*) FROM IOMOSHAKHASATSAZMAN WHERE MOSHAKHASATSAZMANNAME = 'دفتر آزمايش' "
                     "AND TimeOfDay = '07:20'"),
            1);
        QCOMPARE(Scalar(db, "SELECT Holiday FROM IODAYKINDS WHERE DayKindID = 2"), 1);
        // The calendar page must have written calendar 1404 with type 3 on each of the first four
        // days of month 1.
        QCOMPARE(
            Scalar(db,
                "SELECT COUNT(*) FROM IOCALENDERDETAIL D JOIN IOCALENDERMASTER M ON "
                "M.CALENDERMASTERID = D.CALENDERMASTERID WHERE M.CALENDERMASTERYEAR = 1404 AND "
                "D.CALENDERDETAILMONTH = 1 AND D.CALENDERDETAILIDAY <= 4 AND D.CALENDERDETAILIDAYTYPE = 3"),
            4);
        QCOMPARE(Scalar(db, "SELECT COUNT(*) FROM IOSHIFTDETAIL WHERE H_ENT1 = '07:30'"), 1);
        // After a walk that ended on Sample, IOMORKHASIKIND holds exactly three rows.
        QCOMPARE(Scalar(db, "SELECT COUNT(*) FROM IOMORKHASIKIND"), 3);
    }

    // Each page but the administrator's may be skipped; the program then
    // opens as it should, its day length known.
    void skippingAnyPageLeavesAWorkingProgram()
    {
        // Administrator is left out of the list because its skip button is disabled; every other
        // page is skipped once, each time on its own fresh database.
        for (const int skipped :
            {FirstStartGuide::Organisation, FirstStartGuide::DayLength, FirstStartGuide::Week,
                FirstStartGuide::Calendar, FirstStartGuide::Shift, FirstStartGuide::Sample}) {
            const QString connection = freshConnection();
            db::Database db = db::Database::open(connection);
            // Passing true gives a guide with the administrator page; the third case shows that
            // false leaves it out.
            FirstStartGuide guide(db, true);
            // The guide has to be shown, because the loop below uses isVisible() to notice that it
            // has closed.
            guide.show();
            fillAdministrator(guide);
            // Skips the chosen page, clicks Finish on the last page and otherwise moves on, until
            // the guide closes or is accepted.
            while (true) {
                const int id = guide.currentId();
                if (id == skipped)
                    guide.skipPage();
                else if (guide.nextId() == -1)
                    guide.button(QWizard::FinishButton)->click();
                else
                    guide.next();
                if (!guide.isVisible() || guide.result() == QDialog::Accepted)
                    break;
                // If a page refused to move, this fails with that page's error and returns, so the
                // loop cannot spin forever on one page.
                QVERIFY2(guide.currentId() != id, qPrintable(pageError(guide)));
            }
            QCOMPARE(guide.result(), int(QDialog::Accepted));
            QVERIFY(guide.skipped(FirstStartGuide::Page(skipped)));
            QCOMPARE(Scalar(db, "SELECT COUNT(*) FROM IOUSERS"), 1);
            // The working day must have a positive length even when the day-length page was
            // skipped.
            QVERIFY(db::MinutesPerWorkingDay(db) > 0);
            // Skipping the calendar or shift page is the only way to leave its master table empty;
            // any other walk writes exactly one row.
            QCOMPARE(Scalar(db, "SELECT COUNT(*) FROM IOCALENDERMASTER"),
                skipped == FirstStartGuide::Calendar ? 0 : 1);
            QCOMPARE(
                Scalar(db, "SELECT COUNT(*) FROM IOSHIFTMASTER"), skipped == FirstStartGuide::Shift ? 0 : 1);

            // The program must open on what the guide left and run the shift command without
            // showing any message.
            db::AppUser boss = db::Login(db, "boss", "Secret-1");
            MainWindow w(db::Endpoint::parse(connection), boss);
            w.quietMessages = true;
            QVERIFY2(w.shownMessages.isEmpty(), qPrintable(w.shownMessages.join(" | ")));
            QVERIFY(w.runCommand("BtnStaticShift"));
            QVERIFY2(w.shownMessages.isEmpty(), qPrintable(w.shownMessages.join(" | ")));
        }
    }

    // Run again from the settings: no administrator page, what exists stays.
    void runAgainTheGuideAddsWithoutAnAdministratorPage()
    {
        const QString connection = freshConnection();
        db::Database db = db::Database::open(connection);
        {
            FirstStartGuide first(db, true);
            first.show();
            fillAdministrator(first);
            while (first.nextId() != -1)
                first.next();
            first.button(QWizard::FinishButton)->click();
        }
        // false builds the guide for a later run: it has no administrator page, and it must keep
        // the user already there.
        FirstStartGuide again(db, false);
        QVERIFY(!again.pageIds().contains(FirstStartGuide::Administrator));
        again.show();
        // A year other than the first run's gives a second calendar master, so the count below is
        // 2, not 1.
        again.findChild<QSpinBox*>("spnYear")->setValue(1405);
        while (again.nextId() != -1)
            again.next();
        again.button(QWizard::FinishButton)->click();
        QCOMPARE(again.result(), int(QDialog::Accepted));
        QCOMPARE(Scalar(db, "SELECT COUNT(*) FROM IOUSERS"), 1);
        QCOMPARE(Scalar(db, "SELECT COUNT(*) FROM IOCALENDERMASTER"), 2);
        // A second run must not add day kinds again; the count stays at the 5 the first run left.
        QCOMPARE(Scalar(db, "SELECT COUNT(*) FROM IODAYKINDS"), 5);
    }
};

// Widgets need a QApplication, and the program's own application setup is applied before any
// window is built, so the cases see the same look and texts the program shows.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    forms::SetUpApplication(app);
    FirstStartUiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "first_start_ui_test.moc"
