// The master-data windows driven as a clerk drives them, on SQLite and, when
// QELVAN_TEST_PG names a server, on PostgreSQL.

#include "calendar/jalali_day_number.h"
#include "forms/application_style.h"
#include "forms/color_box.h"
#include "forms/jalali_month_grid.h"
#include "masterdata/calendars.h"
#include "masterdata/ui/calendar_windows.h"
#include "masterdata/ui/organisation_windows.h"
#include "support/row_database.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace qelvan;
using namespace qelvan::masterdata;
using namespace qelvan::masterdata::ui;
using qelvan::testing::ScratchDatabase;
using qelvan::testing::TestEngine;

// Each slot runs once per engine row and opens a fresh database itself, with no shared fixture.
class MasterDataUiTest : public QObject {
    Q_OBJECT

private:
    qelvan::testing::RowDatabase db_;

    static void engines() { qelvan::testing::AddEngineRows(); }

    // Inserts a calendar through the window as typed; the key, or 0 when refused.
    static bool addCalendar(CalendarWindow& w, const QString& year)
    {
        w.action("insert")->trigger();
        qobject_cast<QLineEdit*>(w.editor("CALENDERMASTERYEAR"))->setText(year);
        qobject_cast<QLineEdit*>(w.editor("CALENDERMASTERNAME"))->setText("کاري " + year);
        return w.post();
    }

    // Walks the rows and leaves the first one whose year matches selected. Returns false when no
    // row has that year.
    static bool selectYear(CalendarWindow& w, int year)
    {
        for (int r = 0; r < w.rowCount(); ++r)
            if (w.selectRow(r) && w.currentRecord().value("CALENDERMASTERYEAR").toInt() == year)
                return true;
        return false;
    }

    // Reads the kind of one day of one calendar, found by the day number held in FDate.
    int dayKind(int calendar, int32_t day)
    {
        return db_
            .scalar(QString("SELECT CALENDERDETAILIDAYTYPE FROM IOCALENDERDETAIL WHERE CALENDERMASTERID = %1 "
                            "AND FDate = %2")
                        .arg(calendar)
                        .arg(day))
            .toInt();
    }

    // The month view as the clerk uses it; closes it however the checks end.
    void driveMonthView(QDialog* dialog, int calendar, int32_t tuesday, int32_t d, bool& ran)
    {
        // The guard accepts the dialog even when a QCOMPARE returns early, so the modal view
        // always closes and the test does not hang.
        auto close = qScopeGuard([dialog] { dialog->accept(); });
        auto* view = static_cast<CalendarMonthView*>(dialog);
        // Set before any check, so the caller can tell that the view opened even when a later
        // check fails.
        ran = true;
        // The view opens on its first month tab, showing month 1.
        QCOMPARE(view->months()->currentIndex(), 0);
        QCOMPARE(view->grid()->part(forms::JalaliMonthGrid::Month), 1);
        // Choosing the second month tab shows that month of the calendar's year.
        view->months()->setCurrentIndex(1);
        QCOMPARE(view->grid()->part(forms::JalaliMonthGrid::Year), 1403);
        QCOMPARE(view->grid()->part(forms::JalaliMonthGrid::Month), 2);

        // 1403/02/04 first shows kind 0. Clicking the kind-3 button writes kind 3 for that day to
        // the database at once.
        view->selectDay(tuesday);
        QCOMPARE(view->shownDay(), tuesday);
        QCOMPARE(view->shownKind(), 0);
        view->findChild<QRadioButton*>("kind3")->click();
        QCOMPARE(dayKind(calendar, tuesday), 3);
        // Each day in its kind's colour; a holiday's number in red.
        const struct {
            const char* day;
            bool holiday;
        } looks[] = {{"4", true}, {"5", false}, {"7", true}};
        // Rows 1 to 6 and all seven columns are searched for each day number.
        for (const auto& expected : looks)
            for (int r = 1; r < 7; ++r)
                for (int c = 0; c < 7; ++c)
                    if (view->grid()->cellText(r, c).trimmed() == expected.day) {
                        const auto look = view->grid()->dayLook(r, c);
                        QVERIFY2(look, expected.day);
                        QCOMPARE(look->holiday, expected.holiday);
                        QCOMPARE(look->background, forms::ColorBox::toColor(0xFF));
                    }
        // After this click every weekday-3 day of the calendar is expected to be kind 3, as the
        // caller's loop checks.
        view->findChild<QPushButton*>("btnApplySame")->click();

        // A period of 0, empty or not a number: the message, and nothing runs.
        view->selectDay(d);
        // Kind 2 is chosen for 1403/03/10. Each bad period, "400" included, must be refused with
        // the period message.
        view->findChild<QRadioButton*>("kind2")->click();
        const QString twos = QString("SELECT COUNT(*) FROM IOCALENDERDETAIL WHERE CALENDERMASTERID = %1 AND "
                                     "CALENDERDETAILIDAYTYPE = 2")
                                 .arg(calendar);
        const int before = db_.scalar(twos).toInt();
        for (const char* bad : {"0", "", "هفت", "400"}) {
            view->periodBox()->setText(bad);
            QVERIFY(!view->applyEveryPeriod());
            QCOMPARE(view->lastMessage, QString(kRepeatPeriodMessage));
        }
        // The kind-2 count is unchanged, so none of the refused periods wrote a day.
        QCOMPARE(db_.scalar(twos).toInt(), before);
        // A period of 14 makes 1403/03/10, 03/24 and every 14th day after them kind 2.
        view->periodBox()->setText("14");
        view->findChild<QPushButton*>("btnApplyEvery")->click();
    }

private slots:
    void cleanup() { db_.reset(); }

    void calendarWindowGeneratesTheYearAndGuardsIt_data() { engines(); }
    void calendarWindowGeneratesTheYearAndGuardsIt()
    {
        // Here open() alone prepares the engine; these slots add no leave fixture.
        if (!db_.open())
            QSKIP("QELVAN_TEST_PG is not set");
        CalendarWindow w(*db_);
        w.setProperty("quietMessages", true);
        QSignalSpy messages(&w, &CalendarWindow::messageShown);

        // The typed year "99" is stored as 1399, which gets 366 days, while 1400 gets 365.
        QVERIFY(addCalendar(w, "99"));
        QVERIFY(addCalendar(w, "1400"));
        QCOMPARE(db_.scalar("SELECT COUNT(*) FROM IOCALENDERDETAIL D JOIN IOCALENDERMASTER M ON "
                            "M.CALENDERMASTERID = D.CALENDERMASTERID WHERE M.CALENDERMASTERYEAR = 1399")
                     .toInt(),
            366);
        QCOMPARE(db_.scalar("SELECT COUNT(*) FROM IOCALENDERDETAIL D JOIN IOCALENDERMASTER M ON "
                            "M.CALENDERMASTERID = D.CALENDERMASTERID WHERE M.CALENDERMASTERYEAR = 1400")
                     .toInt(),
            365);

        // A year the calendar cannot hold: the message, and neither header nor days.
        QVERIFY(!addCalendar(w, "0000"));
        // "0000" is refused. After the cancel there are still two masters and 365 + 366 = 731
        // days, so the refusal left neither a header nor any days.
        QVERIFY(messages.last().first().toString().startsWith(kCalendarSaveFailedMessage));
        w.action("cancel")->trigger();
        QCOMPARE(db_.scalar("SELECT COUNT(*) FROM IOCALENDERMASTER").toInt(), 2);
        QCOMPARE(db_.scalar("SELECT COUNT(*) FROM IOCALENDERDETAIL").toInt(), 731);

        // Typing into the year of a stored calendar cancels the edit at once.
        QVERIFY(selectYear(w, 1400));
        // Pressing Backspace in the year box of a stored calendar leaves edit mode at once with a
        // message, and year 1400 is still stored.
        w.action("edit")->trigger();
        auto* year = qobject_cast<QLineEdit*>(w.editor("CALENDERMASTERYEAR"));
        year->setFocus();
        QTest::keyClick(year, Qt::Key_Backspace);
        QCOMPARE(w.mode(), CalendarWindow::Browsing);
        QCOMPARE(messages.last().first().toString(), QString(kYearUnchangeableMessage));
        QCOMPARE(
            db_.scalar("SELECT COUNT(*) FROM IOCALENDERMASTER WHERE CALENDERMASTERYEAR = 1400").toInt(), 1);

        // Removing a calendar takes its days with it.
        QVERIFY(selectYear(w, 1400));
        // Deleting 1400 removes its 365 days too, leaving the 366 of 1399.
        w.action("delete")->trigger();
        QCOMPARE(db_.scalar("SELECT COUNT(*) FROM IOCALENDERMASTER").toInt(), 1);
        QCOMPARE(db_.scalar("SELECT COUNT(*) FROM IOCALENDERDETAIL").toInt(), 366);
    }

    void monthViewSetsKindsOfOneCalendar_data() { engines(); }
    void monthViewSetsKindsOfOneCalendar()
    {
        if (!db_.open())
            QSKIP("QELVAN_TEST_PG is not set");
        // Kinds 0 to 3 are saved as new rows. Holiday is id % 2, so 1 and 3 are holidays, and all
        // have colour 0xFF.
        DayKindService kinds(*db_);
        for (const auto& [id, text] : {std::pair{0, "عادي"}, std::pair{1, "جمعه"}, std::pair{2, "پنجشنبه"},
                 std::pair{3, "تعطيل رسمي"}}) {
            services::Record r{
                {"DayKindID", id}, {"DayKindText", text}, {"Holiday", id % 2}, {"Color", 0xFF}};
            kinds.save(r, true);
        }
        CalendarWindow w(*db_);
        w.setProperty("quietMessages", true);
        QVERIFY(addCalendar(w, "1403"));
        // Two calendars of the same year are both accepted; first gets the smaller key and is
        // expected in row 0.
        QVERIFY(addCalendar(w, "1403"));
        const int first = db_.scalar("SELECT MIN(CALENDERMASTERID) FROM IOCALENDERMASTER").toInt();
        const int other = db_.scalar("SELECT MAX(CALENDERMASTERID) FROM IOCALENDERMASTER").toInt();
        QVERIFY(w.selectRow(0));
        QCOMPARE(w.currentRecord().value("CALENDERMASTERID").toInt(), first);

        // JalaliWeekday gives 3 for 1403/02/04, the day these checks call tuesday.
        const int32_t tuesday = *EncodeJalaliDay(1403, 2, 4);
        QCOMPARE(JalaliWeekday(tuesday), 3);
        const int32_t d = *EncodeJalaliDay(1403, 3, 10);
        bool ran = false;
        // Driving is deferred with a zero-delay timer on the dialog, so it runs inside the
        // dialog's own event loop, and the click below returns after the guard accepts.
        connect(&w, &CalendarWindow::monthViewOpened, this, [&](QDialog* dialog) {
            QTimer::singleShot(0, dialog, [&, dialog] { driveMonthView(dialog, first, tuesday, d, ran); });
        });
        w.findChild<QPushButton*>("btnShowCalendar")->click();
        QVERIFY(ran);

        // Weekday 6 is kind 1, weekday 5 is kind 2 and other days kind 0. Weekday 3 becomes 3, and
        // every 14th day from d becomes 2, overriding the rest.
        for (const CalendarDay& day : LoadCalendarDays(*db_, first)) {
            const int weekday = JalaliWeekday(day.dayNumber);
            int expected = weekday == 6 ? 1 : weekday == 5 ? 2 : 0;
            if (weekday == 3)
                expected = 3;
            if (day.dayNumber >= d && (day.dayNumber - d) % 14 == 0)
                expected = 2;
            QCOMPARE(day.kind, expected);
        }
        // The other calendar of the same year is untouched.
        QCOMPARE(db_.scalar(QString("SELECT COUNT(*) FROM IOCALENDERDETAIL WHERE CALENDERMASTERID = %1 AND "
                                    "CALENDERDETAILIDAYTYPE > 2")
                                .arg(other))
                     .toInt(),
            0);
    }

    void organisationProfileIsCreatedThenEdited_data() { engines(); }
    void organisationProfileIsCreatedThenEdited()
    {
        if (!db_.open())
            QSKIP("QELVAN_TEST_PG is not set");
        QTemporaryDir dir;
        const QString picture = dir.filePath("logo.png");
        // A 900×300 logo. Stored with its proportions kept at width 512, its height is 300 × 512 /
        // 900 = 170.67, which the check below expects as 170.
        QImage image(900, 300, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QVERIFY(image.save(picture));
        {
            // The window lives in its own block, so it is destroyed before the row count is read.
            OrganisationWindow w(*db_);
            w.quietMessages = true;
            QVERIFY(w.field("MOSHAKHASATSAZMANNAME")->text().isEmpty());
            w.field("MOSHAKHASATSAZMANNAME")->setText("شرکت نمونه");
            w.findChild<QPlainTextEdit*>("MOSHAKHASATSAZMANADDRESS")->setPlainText("تهران");
            // A missing file is refused, and the valid picture after it is loaded.
            QVERIFY(!w.loadLogo(dir.filePath("missing.png")));
            QVERIFY(w.loadLogo(picture));
            w.findChild<QPushButton*>("btnSave")->click();
        }
        QCOMPARE(db_.scalar("SELECT COUNT(*) FROM IOMOSHAKHASATSAZMAN").toInt(), 1);
        {
            OrganisationWindow w(*db_);
            w.quietMessages = true;
            QCOMPARE(w.field("MOSHAKHASATSAZMANNAME")->text(), QString("شرکت نمونه"));
            QImage stored;
            QVERIFY(stored.loadFromData(w.logo()));
            QCOMPARE(stored.width(), 512); // scaled down, proportions kept
            QCOMPARE(stored.height(), 170);
            w.field("MOSHAKHASATSAZMANTEL")->setText("021-1234");
            // Cancel drops the typed phone number, so the single row keeps no such value.
            w.findChild<QPushButton*>("btnCancel")->click(); // dropped
        }
        QCOMPARE(db_.scalar("SELECT COUNT(*) FROM IOMOSHAKHASATSAZMAN").toInt(), 1);
        QCOMPARE(
            db_.scalar("SELECT COUNT(*) FROM IOMOSHAKHASATSAZMAN WHERE MOSHAKHASATSAZMANTEL = '021-1234'")
                .toInt(),
            0);
    }

    void dayKindsAndGroupsAreEditedInPlace_data() { engines(); }
    void dayKindsAndGroupsAreEditedInPlace()
    {
        if (!db_.open())
            QSKIP("QELVAN_TEST_PG is not set");
        DayKindsWindow kinds(*db_);
        kinds.setProperty("quietMessages", true);
        QSignalSpy messages(&kinds, &DayKindsWindow::messageShown);
        // The cells of row 0 are set in the grid, then posted as one record.
        QVERIFY(kinds.setCell(0, "DayKindID", 3));
        QVERIFY(kinds.setCell(0, "DayKindText", "تعطيل رسمي"));
        QVERIFY(kinds.setCell(0, "Holiday", 1));
        QVERIFY(kinds.postRow());
        QCOMPARE(db_.scalar("SELECT Holiday FROM IODAYKINDS WHERE DayKindID = 3").toInt(), 1);
        // No colour chosen: white, not black.
        QCOMPARE(
            db_.scalar("SELECT Color FROM IODAYKINDS WHERE DayKindID = 3").toInt(), kDefaultDayKindColor);
        // Reusing day kind 3 is refused with a message naming that number, and the table keeps its
        // one row.
        QVERIFY(kinds.setCell(1, "DayKindID", 3)); // the same number again
        QVERIFY(kinds.setCell(1, "DayKindText", "دوباره"));
        QVERIFY(!kinds.postRow());
        QCOMPARE(messages.last().first().toString(), QString("نوع روزي با ترتيب 3 وجود دارد"));
        QCOMPARE(db_.scalar("SELECT COUNT(*) FROM IODAYKINDS").toInt(), 1);

        // Shift 4 is written directly with a description, which the group grid must show in place
        // of the number.
        db_->exec("INSERT INTO IOSHIFTMASTER (SHIFT_NO, DESCRIPT) VALUES (4, 'عصر')");
        GroupsWindow groups(*db_);
        groups.setProperty("quietMessages", true);
        QVERIFY(groups.setCell(0, "GROUPSNAME", "انبار"));
        QVERIFY(groups.setCell(0, "SHIFT_NO", 4));
        QVERIFY(groups.postRow());
        QCOMPARE(db_.scalar("SELECT SHIFT_NO FROM IOGROUPS WHERE GROUPSNAME = 'انبار'").toInt(), 4);
        QCOMPARE(
            groups.grid()->model()->index(0, groups.columnOf("SHIFT_NO")).data().toString(), QString("عصر"));
    }

    void aCityOfANewProvinceIsLinkedToIt_data() { engines(); }
    void aCityOfANewProvinceIsLinkedToIt()
    {
        if (!db_.open())
            QSKIP("QELVAN_TEST_PG is not set");
        ProvincesWindow w(*db_);
        w.setProperty("quietMessages", true);
        QCOMPARE(w.pages()->tabText(0), QString("استانها"));
        QCOMPARE(w.pages()->tabText(1), QString("شهرها"));
        w.action("insert")->trigger();
        qobject_cast<QLineEdit*>(w.editor("IOOSTANNAME"))->setText("فارس");
        // Two cities are added to the unsaved province; posting links both to its new key.
        w.addDetailRow({{"IOSHAHRNAME", "شيراز"}});
        w.addDetailRow({{"IOSHAHRNAME", "مرودشت"}});
        QVERIFY(w.post());
        const int province = db_.scalar("SELECT IOOSTANID FROM IOOSTAN").toInt();
        QCOMPARE(
            db_.scalar(QString("SELECT COUNT(*) FROM IOSHAHR WHERE IOOSTANID = %1").arg(province)).toInt(),
            2);

        // Editing keeps the cities' keys: the city left is the same row.
        const int shiraz = db_.scalar("SELECT IOSHAHRID FROM IOSHAHR WHERE IOSHAHRNAME = 'شيراز'").toInt();
        // Shiraz's key is read before the edit.
        QVERIFY(w.selectRow(0));
        w.action("edit")->trigger();
        const QList<services::Record> cities = w.detailRows();
        QCOMPARE(cities.size(), 2);
        // The row that is not Shiraz is removed, whatever order detailRows() gives.
        w.removeDetailRow(cities[0].value("IOSHAHRNAME").toString() == "شيراز" ? 1 : 0);
        QVERIFY(w.post());
        QCOMPARE(db_.scalar("SELECT COUNT(*) FROM IOSHAHR").toInt(), 1);
        // The remaining city keeps Shiraz's original key, so editing did not recreate the detail
        // rows.
        QCOMPARE(db_.scalar("SELECT IOSHAHRID FROM IOSHAHR").toInt(), shiraz);
    }
};

int main(int argc, char* argv[])
{
    // The widgets need a QApplication, and the application setup runs before any window is built.
    QApplication app(argc, argv);
    qelvan::forms::SetUpApplication(app);
    MasterDataUiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "masterdata_ui_test.moc"
