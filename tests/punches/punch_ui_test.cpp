// The daily editing, single punch and log-file import windows driven as a
// clerk drives them, on SQLite and, when QELVAN_TEST_PG names a server, on
// PostgreSQL.

#include "calc/calculation_run.h"
#include "calendar/jalali_day_number.h"
#include "forms/application_style.h"
#include "forms/jalali_date_edit.h"
#include "masterdata/leave_records.h"
#include "punches/punch_records.h"
#include "punches/ui/daily_edit_window.h"
#include "punches/ui/import_window.h"
#include "punches/ui/punch_window.h"
#include "support/row_database.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>

using namespace qelvan;
using namespace qelvan::punches;
using namespace qelvan::punches::ui;
using qelvan::testing::ScratchDatabase;
using qelvan::testing::TestEngine;

namespace {

// Passed to QSignalSpy::wait in milliseconds, so a worker that never signals fails its test after
// one minute instead of hanging the whole run.
constexpr int kWait = 60'000; // a worker's end; never reached when all is well

// The 1st to the 3rd of month 2 of 1403, exactly the days the fixture punches, so a calculated
// daily window over this period shows three rows.
const char* const kPeriodFrom = "1403/02/01";
const char* const kPeriodTo = "1403/02/03";

} // namespace

// Each test slot has a matching _data slot that fills the engine rows, so QTest runs it once per
// engine. A test skips itself when db_ cannot be opened for its row, and cleanup resets db_ after
// every run so each row starts from an empty database.
class PunchUiTest : public QObject {
    Q_OBJECT

private:
    // Used two ways: exec and scalar run SQL with bound values directly, while the arrow operator
    // and dereference give the database that windows, the calculation and the date-time
    // conversions take.
    qelvan::testing::RowDatabase db_;

    // Fills the current _data table with one row per engine through the testing support.
    static void engines() { qelvan::testing::AddEngineRows(); }

    // Stores one punch with IOUPDATET 0 for card 00000123, the fixture employee's code. The time
    // must be HH:MM, because the minutes are read from the fourth character on.
    void punch(const char* date, const char* time, int mode = 0)
    {
        const int32_t day = JalaliToDayNumber(date);
        // Example: "16:30" gives 16 * 60 + 30 = 990 minutes.
        const int minutes = QString(time).left(2).toInt() * 60 + QString(time).mid(3).toInt();
        // IOMDATE is the day's date-time plus the time as a fraction of a day: 08:00 is 480
        // minutes, so 480 / 1440 = 0.333 of a day is added.
        db_.exec("INSERT INTO IOFILERECORD (CARDNO, SETIOMODE, IOSDATE, IOTIME, IOMDATE, IOUPDATET) VALUES "
                 "('00000123', ?, ?, ?, ?, 0)",
            {mode, QString(date), QString(time),
                db_->dateTimeParam(DayNumberToDateTime(day) + minutes / 1440.0)});
    }

    // One employee on an 08:00-16:00 shift in Ordibehesht 1403, his punches of
    // three days, and his calculated days.
    void dailyFixture()
    {
        // Day kind 1 is the only kind and is not a holiday; every calendar day and the shift's
        // single detail row below refer to it.
        db_.exec("INSERT INTO IODAYKINDS (DayKindID, DayKindText, Holiday) VALUES (1, 'کاري', 0)");
        db_.exec("INSERT INTO IOCALENDERMASTER (CALENDERMASTERYEAR) VALUES (1403)");
        // Fills all 31 days of month 2 of calendar 1 with day kind 1, so every date the tests
        // touch in that month has a calendar row. EncodeJalaliDay's result is dereferenced, so
        // these dates must be valid.
        for (int day = 1; day <= 31; ++day)
            db_.exec(
                "INSERT INTO IOCALENDERDETAIL (CALENDERMASTERID, CALENDERDETAILMONTH, CALENDERDETAILIDAY, "
                "CALENDERDETAILIDAYTYPE, FDate) VALUES (1, 2, ?, 1, ?)",
                {day, *EncodeJalaliDay(1403, 2, day)});
        // Shift 1 uses calendar 1; its 12:00 to 12:30 range is the half-hour break the
        // recalculation test counts on.
        db_.exec(
            "INSERT INTO IOSHIFTMASTER (SHIFT_NO, DESCRIPT, calenderMasterID, DIN_FROM, DIN_TO) VALUES (1, "
            "'روزانه', "
            "1, '12:00', '12:30')");
        db_.exec("INSERT INTO IOSHIFTDETAIL (SHIFT_NO, ROW_ID, DAY_KIND, H_ENT1, H_EXT1) VALUES (1, 1, 1, "
                 "'08:00', "
                 "'16:00')");
        // The personnel code equals the card number punch() writes, which ties the punches to this
        // person; the shift link below and selectPerson(1) take this first row to have id 1.
        db_.exec("INSERT INTO IOPERSONELS (PERSONELSCODE, PERSONELSFIRSTNAME, PERSONELSLASTNAMES, "
                 "PERSONELSTARIKHESTEKHDAM, IsActive) VALUES ('00000123', 'سارا', 'احمدي', '1390/01/01', 1)");
        db_.exec("INSERT INTO IOSHIFPERSONEL (SHIFT_NO, PERSONELSID, SHIFTDATE) VALUES (1, 1, '1390/01/01')");
        // This kind's name is the text the leave-kind column shows for the long leave in
        // aRefusedDayKeepsTheWholeSaveOut, which stores that leave as kind 1.
        db_.exec(
            "INSERT INTO IOMORKHASIKIND (MORKHASIKINDNAME, IsMahdod, unit, permitTime, permitQty) VALUES "
            "('استحقاقي', 2, 2, 100000, 1000)");
        db_.exec("INSERT INTO IOMAMORIYATKIND (MAMORIYATKINDCODE, MAMORIYATKINDNAME) VALUES ('1', 'اداري')");
        // Three punches on the 1st (the middle one with mode 1), one on the 2nd and two on the
        // 3rd; the tests count on these 3, 1 and 2, and on 6 in total.
        punch("1403/02/01", "08:00");
        punch("1403/02/01", "12:00", 1);
        punch("1403/02/01", "16:00");
        punch("1403/02/02", "09:00");
        punch("1403/02/03", "08:00");
        punch("1403/02/03", "16:00");
    }

    // Runs the calculation for every person over the test period and returns once it is done, so
    // the IOFILEREPORT rows that workedMinutes reads exist right after the call.
    void calculate()
    {
        calc::RunRequest request;
        request.selection
            = calc::ResolveSelection(*db_, kPeriodFrom, kPeriodTo, calc::PersonScope::everyone());
        // The stop flag stays false, so the run is never cut short.
        static const std::atomic<bool> never{false};
        calc::CalculatePersons(*db_, request, never);
    }

    // Opens the daily window over the test period for person 1. It returns null when that person
    // cannot be selected, which the tests catch with QVERIFY(w).
    std::unique_ptr<DailyEditWindow> openDailyEditing()
    {
        auto w = std::make_unique<DailyEditWindow>(*db_, calc::ParsePeriod(kPeriodFrom, kPeriodTo));
        // The unique_ptr owns the window, so Qt must not also delete it when it closes.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->setProperty("quietMessages", true);
        if (!w->selectPerson(1))
            return nullptr;
        return w;
    }

    // Counts the punches on one date. extra is pasted raw after the date condition, so it must
    // begin with AND, as in "AND IOUPDATET = 1".
    int punchesOf(const char* date, const char* extra = "")
    {
        return db_
            .scalar(
                QString("SELECT COUNT(*) FROM IOFILERECORD WHERE IOSDATE = ? %1").arg(extra), {QString(date)})
            .toInt();
    }

    // dateTimeValue turns Working into a fraction of a day; multiplying by 1440 and rounding gives
    // minutes, so 0.3125 of a day becomes 450.
    int workedMinutes(const char* date)
    {
        return static_cast<int>(std::llround(
            db_->dateTimeValue(db_.scalar("SELECT Working FROM IOFILEREPORT WHERE Date = ?", {QString(date)}))
            * 1440));
    }

private slots:
    // Qt's test mode points standard paths at test locations, so anything the windows write there
    // stays out of the user's own folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Runs after every test row, so each row starts with a fresh database.
    void cleanup() { db_.reset(); }

    void clearingADaysTimesRemovesAllItsPunches_data() { engines(); }
    void clearingADaysTimesRemovesAllItsPunches()
    {
        if (!db_.open())
            QSKIP("QELVAN_TEST_PG is not set");
        dailyFixture();
        calculate();
        auto w = openDailyEditing();
        QVERIFY(w);
        // One row per calculated day of the three-day period.
        QCOMPARE(w->days()->model()->rowCount(), 3);
        QCOMPARE(w->cellText(0, DailyEditWindow::DateColumn), QString("1403/02/01"));
        // Nothing has been typed yet, so there is nothing to save.
        QVERIFY(!w->saveButton()->isEnabled());
        // The columns from FirstTimeColumn up to, but not including, LeaveKindColumn are the time
        // cells; blanking each one empties the day's times.
        for (int c = DailyEditWindow::FirstTimeColumn; c < DailyEditWindow::LeaveKindColumn; ++c)
            QVERIFY(w->setCell(0, c, ""));
        QVERIFY(w->saveButton()->isEnabled());
        // The spy is made before save so the recalculated signal cannot be missed. It is waited on
        // only after the punch counts, which shows that the deletion is done within save itself.
        QSignalSpy done(w.get(), &DailyEditWindow::recalculated);
        QVERIFY(w->save());
        // The leave-marked punch goes with the others; the other days stay.
        QCOMPARE(punchesOf("1403/02/01"), 0);
        QCOMPARE(punchesOf("1403/02/03"), 2);
        QVERIFY(done.wait(kWait));
    }

    void storedPunchesShowBeforeTheCalculation_data() { engines(); }
    void storedPunchesShowBeforeTheCalculation()
    {
        if (!db_.open())
            QSKIP("QELVAN_TEST_PG is not set");
        dailyFixture(); // not calculated
        // Seven punches ten minutes apart, one more than the six time columns.
        for (const char* time : {"07:00", "07:10", "07:20", "07:30", "07:40", "07:50", "08:00"})
            punch("1403/02/04", time);
        // The period ends on the 5th, two days past the fixture period, so the window shows the
        // 4th with its seven punches and the 5th with none, even though nothing was calculated.
        auto w = std::make_unique<DailyEditWindow>(*db_, calc::ParsePeriod(kPeriodFrom, "1403/02/05"));
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->setProperty("quietMessages", true);
        QVERIFY(w->selectPerson(1));
        // Every day of the period, each with its punches in time order.
        QCOMPARE(w->days()->model()->rowCount(), 5);
        // Expected cells per row are the date and six times, empty where the day has fewer
        // punches; the 4th shows only its first six, so its 08:00 is hidden.
        const struct {
            int row;
            const char* date;
            QStringList times;
        } rows[] = {
            {0, "1403/02/01", {"08:00", "12:00", "16:00", "", "", ""}},
            {1, "1403/02/02", {"09:00", "", "", "", "", ""}},
            {2, "1403/02/03", {"08:00", "16:00", "", "", "", ""}},
            {3, "1403/02/04", {"07:00", "07:10", "07:20", "07:30", "07:40", "07:50"}},
            {4, "1403/02/05", {"", "", "", "", "", ""}},
        };
        for (const auto& r : rows) {
            QCOMPARE(w->cellText(r.row, DailyEditWindow::DateColumn), QString(r.date));
            QVERIFY(!w->cellText(r.row, DailyEditWindow::DateColumn + 1).isEmpty()); // the weekday
            for (int i = 0; i < 6; ++i)
                QCOMPARE(w->cellText(r.row, DailyEditWindow::FirstTimeColumn + i), r.times[i]);
        }
        QSignalSpy messages(w.get(), &DailyEditWindow::messageShown);
        // A day of seven punches is not rewritten from the six it shows.
        QVERIFY(w->setCell(3, DailyEditWindow::FirstTimeColumn, "06:55"));
        QVERIFY(!w->save());
        QVERIFY(messages.last().first().toString().startsWith(punches::kMorePunchesMessage));
        QCOMPARE(punchesOf("1403/02/04", "AND IOUPDATET = 0"), 7);
        // A day without punches takes the forgotten ones.
        w->cancel();
        QVERIFY(w->setCell(4, DailyEditWindow::FirstTimeColumn, "08:00"));
        QVERIFY(w->setCell(4, DailyEditWindow::FirstTimeColumn + 1, "16:00"));
        QSignalSpy done(w.get(), &DailyEditWindow::recalculated);
        QVERIFY(w->save());
        // Punches typed in the window are stored with IOUPDATET 1, unlike the 0 that punch()
        // writes.
        QCOMPARE(punchesOf("1403/02/05", "AND IOUPDATET = 1"), 2);
        QVERIFY(done.wait(kWait));
    }

    void typedTimesBecomeEditedPunchesAndTheDayIsRecalculated_data() { engines(); }
    void typedTimesBecomeEditedPunchesAndTheDayIsRecalculated()
    {
        if (!db_.open())
            QSKIP("QELVAN_TEST_PG is not set");
        dailyFixture();
        calculate();
        QCOMPARE(workedMinutes("1403/02/02"), 0); // one punch: nothing worked
        auto w = openDailyEditing();
        QVERIFY(w);
        QCOMPARE(w->cellText(1, DailyEditWindow::FirstTimeColumn), QString("09:00"));
        // Row 1 is the 2nd. Its lone 09:00 is overwritten rather than kept beside the new times,
        // so the day ends with exactly two punches.
        QVERIFY(w->setCell(1, DailyEditWindow::FirstTimeColumn, "08:00"));
        QVERIFY(w->setCell(1, DailyEditWindow::FirstTimeColumn + 1, "16:30"));
        QSignalSpy done(w.get(), &DailyEditWindow::recalculated);
        QVERIFY(w->save());
        QCOMPARE(punchesOf("1403/02/02"), 2);
        // Both the overwritten punch and the added one carry IOUPDATET 1 and mode 0.
        QCOMPARE(punchesOf("1403/02/02", "AND IOUPDATET = 1 AND SETIOMODE = 0"), 2);
        QCOMPARE(
            db_.scalar("SELECT IOTIME FROM IOFILERECORD WHERE IOSDATE = '1403/02/02' ORDER BY IOTIME DESC")
                .toString(),
            QString("16:30"));
        // Working is read only after recalculated fires.
        QVERIFY(done.wait(kWait));
        // 08:00 to 16:30 on an 08:00-16:00 shift with a half-hour break.
        QCOMPARE(workedMinutes("1403/02/02"), 7 * 60 + 30);
        QCOMPARE(w->cellText(1, DailyEditWindow::FirstTimeColumn + 1), QString("16:30"));
        // After recalculation the window shows the stored times and has nothing left to save.
        QVERIFY(!w->saveButton()->isEnabled());
    }

    void aRefusedDayKeepsTheWholeSaveOut_data() { engines(); }
    void aRefusedDayKeepsTheWholeSaveOut()
    {
        if (!db_.open())
            QSKIP("QELVAN_TEST_PG is not set");
        dailyFixture();
        // A full-day leave (IsHour 0) of kind 1 for person 1 on the 2nd and 3rd, stored before the
        // calculation so that those days carry it.
        db_.exec("INSERT INTO IOMORKHASI (PERSONELSID, MORKHASIKINDID, MAMORYATFROMDATE, MAMORYATTODATE, "
                 "MAMORYATFROMH, "
                 "MAMORYATTOH, IsHour) VALUES (1, 1, '1403/02/02', '1403/02/03', '00:00', '00:00', 0)");
        calculate();
        auto w = openDailyEditing();
        QVERIFY(w);
        QSignalSpy messages(w.get(), &DailyEditWindow::messageShown);
        // The long leave shows on each of its days.
        QCOMPARE(w->cellText(1, DailyEditWindow::LeaveKindColumn), QString("استحقاقي"));
        QCOMPARE(w->cellText(2, DailyEditWindow::LeaveKindColumn), QString("استحقاقي"));
        // A valid edit on the 1st, showing that one refused day keeps every day's changes out.
        QVERIFY(w->setCell(0, DailyEditWindow::FirstTimeColumn, "07:30"));
        // An hourly leave on a day of the long one.
        QVERIFY(w->setCell(2, DailyEditWindow::LeaveFromColumn, "10:00"));
        QVERIFY(w->setCell(2, DailyEditWindow::LeaveToColumn, "11:00"));
        // Row 2 is the 3rd, inside the long leave, so the hourly leave overlaps it and save fails.
        QVERIFY(!w->save());
        QVERIFY(messages.last().first().toString().startsWith(masterdata::kLeaveOverlapMessage));
        // Nothing was written: the 1st keeps its three stored punches, no 07:30 punch exists and
        // the leave table still holds only the long leave.
        QCOMPARE(punchesOf("1403/02/01", "AND IOUPDATET = 0"), 3);
        QCOMPARE(punchesOf("1403/02/01", "AND IOTIME = '07:30'"), 0);
        QCOMPARE(db_.scalar("SELECT COUNT(*) FROM IOMORKHASI").toInt(), 1);
        // What was typed stays for correcting.
        QVERIFY(w->saveButton()->isEnabled());
        QCOMPARE(w->cellText(0, DailyEditWindow::FirstTimeColumn), QString("07:30"));
    }

    void groupChangeCarriesTimesOverMidnight_data() { engines(); }
    void groupChangeCarriesTimesOverMidnight()
    {
        if (!db_.open())
            QSKIP("QELVAN_TEST_PG is not set");
        dailyFixture();
        punch("1403/02/05", "23:30");
        // Empty bounds list every punch: the fixture's six plus the 23:30 one.
        PunchWindow w(*db_, "", "");
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.setProperty("quietMessages", true);
        QCOMPARE(w.rowCount(), 7);
        // Typing a time narrows the rows to that punch. The count of 1 carried by
        // groupChangeFinished shows that the change touched only that punch.
        w.searchBox()->setText("23:30");
        QCOMPARE(w.rowCount(), 1);
        QSignalSpy finished(&w, &PunchWindow::groupChangeFinished);
        w.choose(PunchWindow::AddTime);
        // Adding time leaves the day count unused, so its box is disabled.
        QVERIFY(!w.daysAmount()->isEnabled());
        w.timeAmount()->setText("01:00");
        QVERIFY(w.applyGroupChange());
        QVERIFY(finished.wait(kWait));
        QCOMPARE(finished.last().at(0).toInt(), 1);
        {
            QSqlQuery q(db_->sql());
            // One hour past 23:30 crosses midnight: the punch becomes 00:30 on the 6th, with
            // IOUPDATET 1 and IOMDATE rebuilt as the new day plus 30 / 1440 of a day.
            QVERIFY(q.exec(
                "SELECT IOSDATE, IOTIME, IOUPDATET, IOMDATE FROM IOFILERECORD WHERE IOTIME = '00:30'"));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QString("1403/02/06"));
            QCOMPARE(q.value(2).toInt(), 1);
            QCOMPARE(db_->dateTimeValue(q.value(3)),
                DayNumberToDateTime(JalaliToDayNumber("1403/02/06")) + 30 / 1440.0);
        }

        // Back below midnight: the day before.
        w.searchBox()->setText("00:30");
        // Subtracting reuses the 01:00 still in the time box, which moves 00:30 on the 6th back to
        // 23:30 on the 5th.
        w.choose(PunchWindow::SubtractTime);
        // Made after the first change so only messages from the subtraction are seen; QVERIFY2
        // prints the first message if any appear.
        QSignalSpy messages(&w, &PunchWindow::messageShown);
        QVERIFY(w.applyGroupChange());
        QVERIFY(finished.wait(kWait));
        QVERIFY2(messages.isEmpty(), qPrintable(messages.value(0).value(0).toString()));
        QCOMPARE(finished.last().at(0).toInt(), 1);
        QCOMPARE(db_.scalar("SELECT IOSDATE FROM IOFILERECORD WHERE IOTIME = '23:30'").toString(),
            QString("1403/02/05"));

        // Days move the date; a stop keeps nothing.
        QList<qint64> all;
        {
            // Ids of all seven punches, so ShiftPunches can be called directly without the window.
            QSqlQuery ids(db_->sql());
            QVERIFY(ids.exec("SELECT FILERECORDID FROM IOFILERECORD"));
            while (ids.next())
                all << ids.value(0).toLongLong();
        }
        // A flag that is already set stops the run before any change, so the 5th keeps its punch.
        const std::atomic<bool> stop{true};
        QVERIFY(ShiftPunches(*db_, all, ReadPunchShift(PunchShift::Kind::Date, "3", false), stop).stopped);
        QCOMPARE(punchesOf("1403/02/05"), 1);
        // With the flag clear all seven punches move three days: the 5th's punch lands on the 8th,
        // and the 1st's three land on the 4th, which had none.
        const std::atomic<bool> go{false};
        QCOMPARE(ShiftPunches(*db_, all, ReadPunchShift(PunchShift::Kind::Date, "3", false), go).changed, 7);
        QCOMPARE(punchesOf("1403/02/08"), 1);
        QCOMPARE(punchesOf("1403/02/04"), 3);
    }

    void aPunchWithoutPersonIsRefused_data() { engines(); }
    void aPunchWithoutPersonIsRefused()
    {
        if (!db_.open())
            QSKIP("QELVAN_TEST_PG is not set");
        dailyFixture();
        // Bounded to the test period, so the six fixture punches show.
        PunchWindow w(*db_, kPeriodFrom, kPeriodTo);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.setProperty("quietMessages", true);
        QSignalSpy messages(&w, &PunchWindow::messageShown);
        QCOMPARE(w.rowCount(), 6);
        // A new punch gets a date and a time but no person, and posting it fails with
        // kNoCardMessage.
        w.action("insert")->trigger();
        qobject_cast<QLineEdit*>(w.editor("IOSDATE"))->setText("1403/02/04");
        qobject_cast<QLineEdit*>(w.editor("IOTIME"))->setText("07:45");
        QVERIFY(!w.post());
        QCOMPARE(messages.last().first().toString(), QString(kNoCardMessage));
        // Persons are looked up by their code, which is stored as item data.
        auto* person = qobject_cast<QComboBox*>(w.editor("CARDNO"));
        person->setCurrentIndex(person->findData("00000123"));
        // The person list names each person with the personnel code.
        QCOMPARE(person->currentText(), QString("احمدي سارا (00000123)"));
        QVERIFY(w.post());
        // A punch entered here is stored with IOUPDATET 1 and mode 0, like those typed in the
        // daily window.
        QCOMPARE(punchesOf("1403/02/04", "AND IOTIME = '07:45' AND IOUPDATET = 1 AND SETIOMODE = 0"), 1);
    }

    void importWindowStoresAFileAndShowsItsCounts_data() { engines(); }
    void importWindowStoresAFileAndShowsItsCounts()
    {
        if (!db_.open())
            QSKIP("QELVAN_TEST_PG is not set");
        // One registered terminal of type TB1, and the person with code 00000123, whose name the
        // grid shows beside that card.
        db_.exec("INSERT INTO iodevice (DEVICENAME, DEVICETYPE) VALUES ('ورودي', 'TB1')");
        db_.exec("INSERT INTO IOPERSONELS (PERSONELSCODE, PERSONELSFIRSTNAME, PERSONELSLASTNAMES) VALUES "
                 "('00000123', "
                 "'سارا', 'احمدي')");
        MarkerCards markers;
        markers.leave = "99999998";
        markers.mission = "99999999";
        ImportWindow w(*db_, markers);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.setProperty("quietMessages", true);
        // Every readable model is offered, a registered one once, under its terminal's name.
        auto* devices = w.findChild<QComboBox*>("cmbDevice");
        QCOMPARE(devices->itemText(0), QString("ورودي"));
        QCOMPARE(devices->count(), int(ReadableDeviceTypes().size()));
        // Both an unregistered model and the registered type can be chosen.
        QVERIFY(w.chooseTerminal("T40Face"));
        QVERIFY(w.chooseTerminal("TB1"));
        // QELVAN_TEST_DATA must be a string literal, since it is joined to the path by literal
        // concatenation.
        w.pathBox()->setText(QELVAN_TEST_DATA "/punches/layout_a.txt");
        QSignalSpy loaded(&w, &ImportWindow::loaded);
        // Loading finishes through the loaded signal, which the spy waits on before the grid is
        // read.
        w.load();
        QVERIFY(loaded.wait(kWait));
        QCOMPARE(w.shownRows(), 4);
        const QAbstractItemModel* grid = w.grid()->model();
        QCOMPARE(grid->index(1, 1).data().toString(), QString("مرخصي"));
        QCOMPARE(grid->index(0, 4).data().toString(), QString("سارا احمدي"));
        QCOMPARE(grid->index(0, 5).data().toString(), QString("00000123"));
        // The range filters the list.
        w.fromBox()->setText("1402/02/18");
        w.toBox()->setText("1402/02/20");
        QCOMPARE(w.shownRows(), 0);
        // From the 18th no row shows and from the 17th all four do, while the end stays the 20th,
        // so every shown row is dated 1402/02/17.
        w.fromBox()->setText("1402/02/17");
        QCOMPARE(w.shownRows(), 4);

        // A duplicate window that is no time is refused, not taken for 0.
        QSignalSpy shown(&w, &ImportWindow::messageShown);
        w.duplicateWindow()->setText("24:00");
        w.store();
        QCOMPARE(shown.count(), 1);
        QVERIFY(shown.last().at(0).toString().startsWith(kWrongDuplicateWindowMessage));
        // The refusal comes before any store starts, so the window is not left busy.
        QVERIFY(!w.busy());
        w.duplicateWindow()->setText("00:01");

        QSignalSpy stored(&w, &ImportWindow::stored);
        w.store();
        QVERIFY(stored.wait(kWait));
        // Argument 0 is the stored count and argument 2 the refused one, matching the first and
        // last figures of the summary: 4 stored, 0 duplicates, 1 refused.
        QCOMPARE(stored.last().at(0).toInt(), 4);
        QCOMPARE(stored.last().at(2).toInt(), 1);
        QVERIFY(w.summary()->text().startsWith("ثبت شده: 4، تکراري: 0، رد شده: 1"));
        QCOMPARE(db_.scalar("SELECT COUNT(*) FROM IOFILERECORD").toInt(), 4);
        // Storing the same file again adds nothing: all four now count as duplicates and the table
        // still holds four rows.
        w.store();
        QVERIFY(stored.wait(kWait));
        QVERIFY(w.summary()->text().startsWith("ثبت شده: 0، تکراري: 4، رد شده: 1"));
        QCOMPARE(db_.scalar("SELECT COUNT(*) FROM IOFILERECORD").toInt(), 4);
    }
};

// Widgets need a QApplication; SetUpApplication prepares it before QTest runs the slots with the
// command-line arguments.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    qelvan::forms::SetUpApplication(app);
    PunchUiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "punch_ui_test.moc"
