// The leave, mission and kind windows driven as a clerk drives them, on
// SQLite and, when QELVAN_TEST_PG names a server, on PostgreSQL.

#include "calendar/jalali_day_number.h"
#include "forms/application_style.h"
#include "forms/jalali_date_edit.h"
#include "masterdata/leave_kinds.h"
#include "masterdata/leave_records.h"
#include "masterdata/ui/leave_windows.h"
#include "support/row_database.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

using namespace qelvan;
using namespace qelvan::masterdata;
using namespace qelvan::masterdata::ui;
using qelvan::testing::ScratchDatabase;
using qelvan::testing::TestEngine;

namespace {

// Leave kinds of the fixture, by id.
enum Kind { Free = 1, TwicePerMonth, NeverAllowed, ThreeDaysPerMonth, OncePerMonth, OnceAMonthCarried };

// A record as the clerk types it. When hourly is set, type() clicks the hourly button and splits
// to at its dash into the from and to time boxes. Otherwise to goes into the last-date box.
struct Typed {
    int kind;
    bool hourly;
    const char* from; // date
    const char* to; // date of a daily leave; time range "HH:MM-HH:MM" of an hourly one
};

// A leave record that store() writes straight into IOMORKHASI for employee 1 without passing any
// window check, so a case can state what was already there before the clerk types.
struct Stored {
    int kind;
    const char* from;
    const char* to;
    // Any value other than "00:00" makes store() write IsHour 1, so leaving both times at their
    // defaults gives a daily record.
    const char* fromTime = "00:00"; // an hourly record when not 00:00
    const char* toTime = "00:00";
};

// One scenario. Its stored rows are written first, then typed is posted. With refusal null the
// post must succeed and add exactly one row. Otherwise exactly one message must start with
// refusal, contain names when that is set, and leave the table as stored.
struct Case {
    const char* name;
    std::vector<Stored> stored;
    Typed typed;
    const char* refusal; // nullptr: accepted
    const char* names = nullptr; // the setting the refusal points to
};

// The cases run in order on one window, each on an emptied table. "two hourly leaves touching"
// shows that 08:00-10:00 followed by 10:00-11:00 is not an overlap. ThreeDaysPerMonth allows 1440
// minutes, so three days pass and five are refused. A leave from 1403/02/30 to 1403/03/02 reaches
// into month 3, where the once-a-month kind is already used, so it is refused. The carried kind
// (transferQty 1) accepts a second use in month 2 after one in month 1, but not a third.
const Case kCases[] = {
    {"a leave enclosing a stored one", {{Free, "1403/02/05", "1403/02/06"}},
        {Free, false, "1403/02/01", "1403/02/20"}, kLeaveOverlapMessage},
    {"a day inside a stored leave", {{Free, "1403/02/05", "1403/02/09"}},
        {Free, false, "1403/02/07", "1403/02/07"}, kLeaveOverlapMessage},
    {"hourly, partly over a stored hourly", {{Free, "1403/02/10", "1403/02/10", "09:00", "11:00"}},
        {Free, true, "1403/02/10", "08:00-10:00"}, kLeaveOverlapMessage},
    {"hourly inside a stored hourly", {{Free, "1403/02/10", "1403/02/10", "08:00", "10:00"}},
        {Free, true, "1403/02/10", "09:00-09:30"}, kLeaveOverlapMessage},
    {"hourly on a day of a daily leave", {{Free, "1403/02/09", "1403/02/11"}},
        {Free, true, "1403/02/10", "11:00-12:00"}, kLeaveOverlapMessage},
    {"two hourly leaves apart", {{Free, "1403/02/10", "1403/02/10", "08:00", "10:00"}},
        {Free, true, "1403/02/10", "11:00-12:00"}, nullptr},
    {"two hourly leaves touching", {{Free, "1403/02/10", "1403/02/10", "08:00", "10:00"}},
        {Free, true, "1403/02/10", "10:00-11:00"}, nullptr},
    {"the third of a month at two a month",
        {{TwicePerMonth, "1403/02/01", "1403/02/01"}, {TwicePerMonth, "1403/02/03", "1403/02/03"}},
        {TwicePerMonth, true, "1403/02/20", "08:00-09:00"}, kLeaveCountMessage},
    {"the second of a month at two a month", {{TwicePerMonth, "1403/02/01", "1403/02/01"}},
        {TwicePerMonth, false, "1403/02/20", "1403/02/20"}, nullptr},
    {"a kind allowing no use", {}, {NeverAllowed, false, "1403/02/20", "1403/02/20"}, kLeaveCountMessage,
        "«دفعات مجاز» نوع مرخصي «ممنوع» در پنجره «تعاريف مرخصي» صفر يا خالي است"},
    {"five days at three days a month", {}, {ThreeDaysPerMonth, false, "1403/02/10", "1403/02/14"},
        kLeaveTimeMessage,
        "«ساعت مجاز» نوع مرخصي «سه روز در ماه» در پنجره «تعاريف مرخصي»: 1440 دقيقه در هر ماه"},
    {"three days at three days a month", {}, {ThreeDaysPerMonth, false, "1403/02/10", "1403/02/12"}, nullptr},
    {"next month's leave is not counted", {{OncePerMonth, "1403/03/05", "1403/03/05"}},
        {OncePerMonth, false, "1403/02/20", "1403/02/21"}, nullptr},
    {"a leave into a month already used", {{OncePerMonth, "1403/03/05", "1403/03/05"}},
        {OncePerMonth, false, "1403/02/30", "1403/03/02"}, kLeaveCountMessage},
    {"a use carried from the first month", {{OnceAMonthCarried, "1403/01/10", "1403/01/10"}},
        {OnceAMonthCarried, false, "1403/02/05", "1403/02/05"}, nullptr},
    {"more uses than two months carry",
        {{OnceAMonthCarried, "1403/01/10", "1403/01/10"}, {OnceAMonthCarried, "1403/02/05", "1403/02/05"}},
        {OnceAMonthCarried, false, "1403/02/20", "1403/02/20"}, kLeaveCountMessage},
    {"the last date before the first", {}, {Free, false, "1403/02/10", "1403/02/08"}, kDateOrderMessage},
    {"the end time before the start", {}, {Free, true, "1403/02/10", "10:00-09:00"}, kTimeOrderMessage},
};

} // namespace

// Each test slot runs once per engine row that AddEngineRows adds, and skips itself when the
// engine cannot be opened.
class LeaveUiTest : public QObject {
    Q_OBJECT

private:
    // The scratch database shared by the slots; cleanup() resets it after each slot so no slot
    // sees another's rows.
    qelvan::testing::RowDatabase db_;

    // Returns false before any fixture row is written when the engine cannot be opened; the
    // callers turn that into a skip.
    bool openEngine()
    {
        if (!db_.open())
            return false;
        fixture();
        return true;
    }

    static void engines() { qelvan::testing::AddEngineRows(); }

    // One employee on a shift with a 13:00-13:30 break in Ordibehesht 1403,
    // and one who has left; the leave kinds of the cases.
    void fixture()
    {
        // Day kind 1 is a working day (Holiday 0), and every calendar day inserted below uses it.
        db_.exec("INSERT INTO IODAYKINDS (DayKindID, DayKindText, Holiday) VALUES (1, 'کاري', 0)");
        // The detail rows and the shift below refer to calendar 1, the key this first master row
        // is expected to get on the freshly reset database.
        db_.exec("INSERT INTO IOCALENDERMASTER (CALENDERMASTERYEAR) VALUES (1403)");
        // Days 1 to 31 of month 2 of calendar 1, all of day kind 1.
        for (int day = 1; day <= 31; ++day)
            db_.exec(
                "INSERT INTO IOCALENDERDETAIL (CALENDERMASTERID, CALENDERDETAILMONTH, CALENDERDETAILIDAY, "
                "CALENDERDETAILIDAYTYPE) VALUES (1, 2, ?, 1)",
                {day});
        // Shift 1 has a break from 13:00 (DIN_FROM) to 13:30 (DIN_TO). The hourly test expects a
        // 12:00-14:00 leave to record these 30 minutes in Kasr.
        db_.exec(
            "INSERT INTO IOSHIFTMASTER (SHIFT_NO, calenderMasterID, DIN_FROM, DIN_TO) VALUES (1, 1, '13:00', "
            "'13:30')");
        // On kind-1 days shift 1 runs from 08:00 to 16:00, 480 minutes, which is the day length
        // that 3 * 480 in the kinds table counts in.
        db_.exec("INSERT INTO IOSHIFTDETAIL (SHIFT_NO, ROW_ID, DAY_KIND, H_ENT1, H_EXT1) VALUES (1, 1, 1, "
                 "'08:00', "
                 "'16:00')");
        // The first employee is the PERSONELSID 1 that store() and type() use by default.
        db_.exec("INSERT INTO IOPERSONELS (PERSONELSCODE, PERSONELSFIRSTNAME, PERSONELSLASTNAMES) VALUES "
                 "('00000123', 'سارا', 'احمدي')");
        // This employee has a leaving date of 1402/12/29, and the mission test expects their row
        // to be hidden in the person list.
        db_.exec("INSERT INTO IOPERSONELS (PERSONELSCODE, PERSONELSFIRSTNAME, PERSONELSLASTNAMES, "
                 "PERSONELSTARIKHTARK) VALUES ('00000124', 'رضا', 'کريمي', '1402/12/29')");
        // Puts employee 1 on shift 1 from the first day of 1403, before every date the cases use.
        db_.exec("INSERT INTO IOSHIFPERSONEL (SHIFT_NO, PERSONELSID, SHIFTDATE) VALUES (1, 1, '1403/01/01')");
        // Name, IsMahdod, unit, permitTime, permitQty, transferQty.
        const std::tuple<const char*, int, int, int, int, int> kinds[]
            = {{"آزاد", 2, 2, 100000, 1000, 0}, {"دو بار در ماه", 1, 1, 100000, 2, 0},
                {"ممنوع", 2, 2, 100000, 0, 0}, {"سه روز در ماه", 1, 1, 3 * 480, 100, 0},
                {"يک بار در ماه", 1, 1, 100000, 1, 0}, {"يک بار در سال، ماه به ماه", 1, 2, 100000, 1, 1}};
        // The kinds are inserted in the order of the Kind enum, so on a fresh table they get ids 1
        // to 6. ThreeDaysPerMonth's permitTime of 1440 is the figure its refusal message quotes.
        for (const auto& [name, mahdod, unit, time, qty, carried] : kinds)
            db_.exec("INSERT INTO IOMORKHASIKIND (MORKHASIKINDNAME, IsMahdod, unit, permitTime, permitQty, "
                     "transferQty) "
                     "VALUES (?, ?, ?, ?, ?, ?)",
                {QString(name), mahdod, unit, time, qty, carried});
        // This mission kind is the one the mission test selects with id 1.
        db_.exec("INSERT INTO IOMAMORIYATKIND (MAMORIYATKINDCODE, MAMORIYATKINDNAME) VALUES ('1', 'اداري')");
    }

    // Writes a record with no validation, so the setup rows themselves never trigger overlap or
    // limit messages.
    void store(const Stored& s)
    {
        // Hourly is derived only from fromTime: "09:00" gives IsHour 1, and the default "00:00"
        // gives 0.
        const bool hourly = QString(s.fromTime) != "00:00";
        db_.exec("INSERT INTO IOMORKHASI (PERSONELSID, MORKHASIKINDID, MAMORYATFROMDATE, MAMORYATTODATE, "
                 "MAMORYATFROMH, MAMORYATTOH, IsHour) VALUES (1, ?, ?, ?, ?, ?, ?)",
            {s.kind, QString(s.from), QString(s.to), QString(s.fromTime), QString(s.toTime), hourly ? 1 : 0});
    }

    // Selects the entry whose item data equals id as a string. When there is no such entry,
    // findData gives -1, which clears the selection; the mission test relies on this with kind 0.
    static void choose(QWidget* box, const QVariant& id)
    {
        auto* combo = qobject_cast<QComboBox*>(box);
        combo->setCurrentIndex(combo->findData(id.toString()));
    }

    // Types a record into the window and posts it.
    static bool type(AbsenceRecordWindow& w, const QString& kindColumn, const Typed& t, int person = 1)
    {
        // Insert is started first so the editors begin blank. The daily or hourly button is
        // clicked before the dates are filled, so the boxes written to are the ones that choice
        // shows.
        w.action("insert")->trigger();
        choose(w.editor(kindColumn), t.kind);
        choose(w.editor("PERSONELSID"), person);
        (t.hourly ? w.hourlyButton() : w.dailyButton())->click();
        qobject_cast<QLineEdit*>(w.editor("MAMORYATFROMDATE"))->setText(t.from);
        if (t.hourly) {
            // "08:00-10:00" splits into "08:00" and "10:00". The string must hold exactly one
            // dash, or times[1] is missing or wrong.
            const QStringList times = QString(t.to).split('-');
            qobject_cast<QLineEdit*>(w.editor("MAMORYATFROMH"))->setText(times[0]);
            qobject_cast<QLineEdit*>(w.editor("MAMORYATTOH"))->setText(times[1]);
        } else {
            qobject_cast<QLineEdit*>(w.editor("MAMORYATTODATE"))->setText(t.to);
        }
        // Returns the window's verdict. On a refusal the window stays in insert mode, so the
        // caller has to cancel before typing another record.
        return w.post();
    }

private slots:
    // Clears each engine's rows after every slot, so each slot rebuilds its own fixture through
    // openEngine() or open().
    void cleanup() { db_.reset(); }

    void leaveWindowKeepsOverlapsAndLimits_data() { engines(); }
    void leaveWindowKeepsOverlapsAndLimits()
    {
        if (!openEngine())
            QSKIP("QELVAN_TEST_PG is not set");
        LeaveWindow w(*db_);
        w.setProperty("quietMessages", true);
        // Each emitted message is recorded with its text as the first argument, which the checks
        // below read.
        QSignalSpy messages(&w, &LeaveWindow::messageShown);
        for (const Case& c : kCases) {
            // Empties the leave table and then refreshes the window, so each case sees only its
            // own stored rows.
            db_.exec("DELETE FROM IOMORKHASI");
            for (const Stored& s : c.stored)
                store(s);
            w.refresh();
            // Cleared after the setup, so messages.size() counts only what this case's post
            // produces.
            messages.clear();
            const bool posted = type(w, "MORKHASIKINDID", c.typed);
            QVERIFY2(posted == (c.refusal == nullptr), c.name);
            if (c.refusal) {
                QCOMPARE(messages.size(), 1);
                // Checked with startsWith because a refusal can go on to name the setting
                // involved, which is then checked with contains.
                QVERIFY2(messages.first().first().toString().startsWith(c.refusal), c.name);
                if (c.names)
                    QVERIFY2(messages.first().first().toString().contains(c.names),
                        qPrintable(messages.first().first().toString()));
                QCOMPARE(w.mode(), LeaveWindow::Inserting); // what was typed is kept for correcting
                // Cancels the kept typing so the next case's insert starts from a clean form.
                w.action("cancel")->trigger();
            }
            // The row count shows that a refused post wrote nothing and an accepted one wrote
            // exactly one row.
            QCOMPARE(db_.scalar("SELECT COUNT(*) FROM IOMORKHASI").toInt(),
                static_cast<int>(c.stored.size()) + (c.refusal ? 0 : 1));
        }
    }

    void hourlyLeaveGetsTheBreakMinutesAndItsDates_data() { engines(); }
    void hourlyLeaveGetsTheBreakMinutesAndItsDates()
    {
        if (!openEngine())
            QSKIP("QELVAN_TEST_PG is not set");
        LeaveWindow w(*db_);
        w.setProperty("quietMessages", true);
        // The hourly leave 12:00-14:00 on 1403/02/10 covers the whole 13:00-13:30 break, so Kasr
        // must be 30.
        QVERIFY(type(w, "MORKHASIKINDID", {Free, true, "1403/02/10", "12:00-14:00"}));
        QSqlQuery q(db_->sql());
        QVERIFY(q.exec("SELECT Kasr, IsHour, MAMORYATTODATE, AzDate, ToDate FROM IOMORKHASI"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 30);
        QCOMPARE(q.value(1).toInt(), 1);
        // Only the from date was typed, yet the last date is stored as the same day.
        QCOMPARE(q.value(2).toString(), QString("1403/02/10"));
        // AzDate holds the same day as a date-time, built from its Jalali day number. ToDate
        // equals it because the hourly leave lies within one day.
        QCOMPARE(db_->dateTimeValue(q.value(3)), DayNumberToDateTime(JalaliToDayNumber("1403/02/10")));
        QCOMPARE(db_->dateTimeValue(q.value(4)), db_->dateTimeValue(q.value(3)));

        // A daily leave has no break minutes and its times are 00:00.
        QVERIFY(type(w, "MORKHASIKINDID", {Free, false, "1403/02/20", "1403/02/22"}));
        // The daily leave 1403/02/20 to 1403/02/22 is looked up by its first date and must have
        // zero break minutes.
        QCOMPARE(db_.scalar("SELECT Kasr FROM IOMORKHASI WHERE MAMORYATFROMDATE = '1403/02/20'").toInt(), 0);
        QCOMPARE(db_.scalar("SELECT MAMORYATFROMH FROM IOMORKHASI WHERE MAMORYATFROMDATE = '1403/02/20'")
                     .toString(),
            QString("00:00"));
    }

    void radioButtonsShowTheBoxesOfTheChoice_data() { engines(); }
    void radioButtonsShowTheBoxesOfTheChoice()
    {
        if (!openEngine())
            QSKIP("QELVAN_TEST_PG is not set");
        MissionWindow w(*db_);
        w.setProperty("quietMessages", true);
        QSignalSpy messages(&w, &MissionWindow::messageShown);
        w.action("insert")->trigger();
        // A new mission starts as daily, showing the last-date box and hiding the time boxes.
        QVERIFY(w.dailyButton()->isChecked());
        QVERIFY(!w.editor("MAMORYATTODATE")->isHidden());
        QVERIFY(w.editor("MAMORYATFROMH")->isHidden());
        w.hourlyButton()->click();
        QVERIFY(w.editor("MAMORYATTODATE")->isHidden());
        QVERIFY(!w.editor("MAMORYATFROMH")->isHidden());
        QVERIFY(!w.editor("MAMORYATTOH")->isHidden());
        // Only those still employed are offered.
        auto* persons = qobject_cast<QComboBox*>(w.editor("PERSONELSID"));
        // Employees who have left are hidden as rows of the popup list, not removed, so findData
        // still finds them. Employee 1 is visible and employee 2, who left in 1402, is hidden.
        auto* view = qobject_cast<QListView*>(persons->view());
        QVERIFY(!view->isRowHidden(persons->findData("1")));
        QVERIFY(view->isRowHidden(persons->findData("2")));
        w.action("cancel")->trigger();

        // Missions have their own kind message and no overlap check.
        QVERIFY(!type(w, "MAMORIYATKINDID", {0, false, "1403/02/10", "1403/02/10"}));
        // Kind 0 matches no combo entry, so the post is refused with the mission's own message for
        // a missing kind.
        QCOMPARE(messages.last().first().toString(), QString(kNoMissionKindMessage));
        w.action("cancel")->trigger();
        // The hourly mission on 1403/02/11 lies inside the daily mission from 02/10 to 02/12 and
        // is still accepted, since missions have no overlap check; two rows result.
        QVERIFY(type(w, "MAMORIYATKINDID", {1, false, "1403/02/10", "1403/02/12"}));
        QVERIFY(type(w, "MAMORIYATKINDID", {1, true, "1403/02/11", "09:00-10:00"}));
        QCOMPARE(db_.scalar("SELECT COUNT(*) FROM IOMAMORYAT").toInt(), 2);
        // Editing a stored hourly record shows it as hourly.
        QVERIFY(w.selectRow(1));
        w.action("edit")->trigger();
        QVERIFY(w.hourlyButton()->isChecked());
        QVERIFY(w.editor("MAMORYATTODATE")->isHidden());
    }

    void leaveKindWindowEnablesTheLimitPanel_data() { engines(); }
    void leaveKindWindowEnablesTheLimitPanel()
    {
        if (!openEngine())
            QSKIP("QELVAN_TEST_PG is not set");
        LeaveKindsWindow w(*db_);
        w.setProperty("quietMessages", true);
        w.action("insert")->trigger();
        qobject_cast<QLineEdit*>(w.editor("MORKHASIKINDNAME"))->setText("تشويقي");
        // Unlimited disables the panel of limit fields and limited enables it again, before the
        // monthly unit and its limits are typed.
        w.choice("rbUnlimited")->click();
        QVERIFY(!w.limitPanel()->isEnabled());
        w.choice("rbLimited")->click();
        QVERIFY(w.limitPanel()->isEnabled());
        w.choice("rbMonthly")->click();
        qobject_cast<QLineEdit*>(w.editor("permitTime"))->setText("960");
        qobject_cast<QLineEdit*>(w.editor("permitQty"))->setText("2");
        QVERIFY(w.post());
        QSqlQuery q(db_->sql());
        QVERIFY(
            q.exec("SELECT IsMahdod, unit, permitTime, permitQty FROM IOMORKHASIKIND WHERE MORKHASIKINDNAME "
                   "= 'تشويقي'"));
        QVERIFY(q.next());
        // The stored IsMahdod and unit must equal the library's limited and monthly constants, and
        // the typed 960 minutes and 2 uses must be stored as typed.
        QCOMPARE(q.value(0).toInt(), kLimitedLeave);
        QCOMPARE(q.value(1).toInt(), kMonthlyUnit);
        QCOMPARE(q.value(2).toInt(), 960);
        QCOMPARE(q.value(3).toInt(), 2);
        // The list shows the unit as text.
        bool found = false;
        // Column 1 of the list shows the unit; some row must read it as the monthly word rather
        // than a number.
        for (int r = 0; r < w.list()->model()->rowCount(); ++r)
            found |= w.list()->model()->index(r, 1).data().toString() == "ماهانه";
        QVERIFY(found);

        // A kind in use stays.
        store({TwicePerMonth, "1403/02/01", "1403/02/01"});
        // Leaves the TwicePerMonth kind selected; the leave stored just above puts it in use.
        for (int r = 0; r < w.rowCount(); ++r)
            if (w.selectRow(r) && w.currentRecord().value("MORKHASIKINDID").toInt() == TwicePerMonth)
                break;
        QSignalSpy messages(&w, &LeaveKindsWindow::messageShown);
        w.action("delete")->trigger();
        QCOMPARE(messages.last().first().toString(), QString(kKindInUseMessage));
        // The six fixture kinds plus the one inserted above make seven, so the delete was refused
        // and nothing was removed.
        QCOMPARE(db_.scalar("SELECT COUNT(*) FROM IOMORKHASIKIND").toInt(), 7);
    }
};

int main(int argc, char* argv[])
{
    // The widgets need a QApplication, and the application setup runs before any window is built.
    QApplication app(argc, argv);
    qelvan::forms::SetUpApplication(app);
    LeaveUiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "leave_ui_test.moc"
