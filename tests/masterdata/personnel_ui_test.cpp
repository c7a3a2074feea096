// The employee and shift windows driven as a clerk drives them, on SQLite
// and, when QELVAN_TEST_PG names a server, on PostgreSQL; and what they store
// is what the calculation then computes with.

#include "calc/calculation_run.h"
#include "calendar/jalali_day_number.h"
#include "forms/application_style.h"
#include "forms/jalali_date_edit.h"
#include "forms/month_view_dialog.h"
#include "masterdata/calendars.h"
#include "masterdata/organisation_settings.h"
#include "masterdata/personnel.h"
#include "masterdata/shifts.h"
#include "masterdata/ui/personnel_window.h"
#include "masterdata/ui/shift_windows.h"
#include "masterdata/ui/simple_editor.h"
#include "punches/punch_store.h"
#include "support/row_database.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace qelvan;
using namespace qelvan::masterdata;
using namespace qelvan::masterdata::ui;
using qelvan::forms::DataEntryWindow;
using qelvan::testing::ScratchDatabase;
using qelvan::testing::TestEngine;

namespace {

// The same marker card codes as the service tests, so the window applies the same card checks.
const punches::MarkerCards kMarkers{"99999998", "99999999"};

// qobject_cast gives null when the column's editor is another kind of widget; the columns passed
// here are text boxes.
QLineEdit* line(DataEntryWindow& w, const char* column)
{
    return qobject_cast<QLineEdit*>(w.editor(column));
}

// Chooses the item whose key is given; false when the box has none.
bool choose(QWidget* box, const QVariant& key)
{
    // A box that is not a QComboBox counts as having no item, so the function returns false
    // instead of touching it.
    auto* combo = qobject_cast<QComboBox*>(box);
    const int at = combo ? combo->findData(key.toString()) : -1;
    if (at < 0)
        return false;
    combo->setCurrentIndex(at);
    return true;
}

QString lastMessage(const QSignalSpy& spy)
{
    // The text of the most recent messageShown emission, or an empty string when the window has
    // reported nothing yet.
    return spy.isEmpty() ? QString() : spy.last().first().toString();
}

} // namespace

// A Qt Test object. Each test slot has a _data twin that adds one row per engine, so every slot
// runs once on SQLite and once on PostgreSQL. cleanup resets the shared database after each run.
class PersonnelUiTest : public QObject {
    Q_OBJECT

private:
    // Database of the current engine row; open() returns false for the PostgreSQL row when no
    // server is configured, and the slot then skips.
    qelvan::testing::RowDatabase db_;

    // Minutes of a duration column of a result row.
    int minutes(const QString& column, const char* date)
    {
        // The duration is read as a fraction of a day and multiplied by 1440 minutes, then
        // rounded. For example, a third of a day gives 480.
        return int(
            std::lround(db_->dateTimeValue(db_.scalar(
                            QString("SELECT %1 FROM IOFILEREPORT WHERE Date = '%2'").arg(column, date)))
                * 24 * 60));
    }

    static void engines() { qelvan::testing::AddEngineRows(); }

    // Starts an insert, fills the three required boxes and optionally picks a shift. It returns
    // false when the shift is not in the box, and otherwise whatever post returns. After a refused
    // post the window stays in inserting mode, so the caller must cancel it.
    static bool addEmployee(PersonnelWindow& w, const QString& code, const QString& first = "علي",
        const QString& last = "احمدي", const QVariant& shift = {})
    {
        w.action("insert")->trigger();
        line(w, "PERSONELSCODE")->setText(code);
        line(w, "PERSONELSFIRSTNAME")->setText(first);
        line(w, "PERSONELSLASTNAMES")->setText(last);
        if (shift.isValid() && !choose(w.editor(kShiftField), shift))
            return false;
        return w.post();
    }

    // Day kinds 0, 1 and 2 with kind 1 marked holiday. The shift helpers put their time rows on
    // kind 0, and the shift window test uses kind 2.
    void addDayKinds()
    {
        DayKindService kinds(*db_);
        for (const auto& [id, text, holiday] :
            {std::tuple{0, "عادي", 0}, std::tuple{1, "جمعه", 1}, std::tuple{2, "پنجشنبه", 0}}) {
            services::Record r{
                {"DayKindID", id}, {"DayKindText", text}, {"Holiday", holiday}, {"Color", 0xFFFFFF}};
            kinds.save(r, true);
        }
    }

    // A shift typed into the window with one time row for ordinary days.
    bool addShift(ShiftsWindow& w, int number, const QString& name, const QString& from, const QString& to,
        const QVariant& calendar)
    {
        // Inserting a detail row first saves the new shift master, as
        // aTimeRowSavesItsNewShiftFirst shows. The master fields, including its calendar and the
        // T_MIN_OVR2 and T_MAX_OVR2 limits, must be filled before insertDetailRow.
        w.action("insert")->trigger();
        line(w, "SHIFT_NO")->setText(QString::number(number));
        line(w, "DESCRIPT")->setText(name);
        if (calendar.isValid() && !choose(w.editor("calenderMasterID"), calendar))
            return false;
        line(w, "T_MIN_OVR2")->setText("00:00");
        line(w, "T_MAX_OVR2")->setText("04:00");
        if (!w.insertDetailRow())
            return false;
        // The row just added is the last one in the detail rows.
        const int row = int(w.detailRows().size()) - 1;
        w.setDetailCell(row, "ROW_ID", 1);
        w.setDetailCell(row, "DAY_KIND", 0);
        w.setDetailCell(row, "H_ENT1", from);
        w.setDetailCell(row, "H_EXT1", to);
        return w.post();
    }

private slots:
    // Each run, and each engine row, starts from a fresh database.
    void cleanup() { db_.reset(); }

    void codesAreCheckedInOrderAndPadded_data() { engines(); }
    void codesAreCheckedInOrderAndPadded()
    {
        if (!db_.open())
            QSKIP("QELVAN_TEST_PG is not set");
        PersonnelWindow w(*db_, kMarkers);
        // Messages are read from the messageShown spy, not from dialogs.
        w.setProperty("quietMessages", true);
        QSignalSpy messages(&w, &DataEntryWindow::messageShown);
        w.show();
        // The window must be exposed for the focus check on the refused box to mean anything.
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        struct Case {
            const char* code;
            const char* first;
            const char* last;
            const char* message; // nullptr: stored
            const char* stored;
            const char* box;
        };
        const Case cases[] = {
            {"", "", "", kNoCardMessage, nullptr, "PERSONELSCODE"},
            {"12a", "", "", kCardNotNumberMessage, nullptr, "PERSONELSCODE"},
            {"12", "علي", "", kNoLastNameMessage, nullptr, "PERSONELSLASTNAMES"},
            {"123", "علي", "احمدي", nullptr, "00000123", nullptr},
            {"123456789", "رضا", "کريمي", nullptr, "23456789", nullptr},
            {"99999998", "علي", "احمدي", kLeaveCardCodeMessage, nullptr, "PERSONELSCODE"},
            {"5", "مريم", "رضايي", nullptr, "00000005", nullptr},
            {"00000005", "حسين", "محمدي", kDuplicateCodeMessage, nullptr, "PERSONELSCODE"},
        };
        // A refused case keeps the window inserting with focus on the box that failed, and is
        // cancelled before the next case starts.
        for (const Case& c : cases) {
            const bool stored = addEmployee(w, c.code, c.first, c.last);
            QCOMPARE(stored, c.message == nullptr);
            if (c.message) {
                QCOMPARE(lastMessage(messages), QString(c.message));
                QCOMPARE(w.mode(), DataEntryWindow::Inserting);
                QCOMPARE(QApplication::focusWidget(), w.editor(c.box));
                w.cancel();
            } else {
                QCOMPARE(db_.scalar(QString("SELECT COUNT(*) FROM IOPERSONELS WHERE PERSONELSCODE = '%1'")
                                        .arg(c.stored))
                             .toInt(),
                    1);
            }
        }
        // Three cases were stored: 123, 123456789 and 5.
        QCOMPARE(db_.scalar("SELECT COUNT(*) FROM IOPERSONELS WHERE IsActive = 1").toInt(), 3);
        // A new employee saved with the shift box empty has shift 0.
        QCOMPARE(db_.scalar("SELECT COUNT(*) FROM IOSHIFPERSONEL WHERE SHIFT_NO = 0").toInt(), 3);
        // Each stored employee also got a shift-0 row because no shift was chosen.
        QCOMPARE(w.rowCount(), 3);
    }

    void shiftPhotoPasswordAndRemoval_data() { engines(); }
    void shiftPhotoPasswordAndRemoval()
    {
        if (!db_.open())
            QSKIP("QELVAN_TEST_PG is not set");
        ShiftService shifts(*db_);
        services::Record s{{"SHIFT_NO", "4"}, {"DESCRIPT", "عصر"}};
        // Shift 4 is saved through the service with no time rows, only so that it can be chosen.
        shifts.save(s, {}, true);
        PersonnelWindow w(*db_, kMarkers);
        w.setProperty("quietMessages", true);

        // Without the organisation's default password the button stays off and says where to set it.
        QVERIFY(addEmployee(w, "77", "سارا", "نوري", 4));
        // The only employee, so reading the single scalar is unambiguous.
        const int id = db_.scalar("SELECT PERSONELSID FROM IOPERSONELS").toInt();
        QCOMPARE(
            db_.scalar(QString("SELECT SHIFT_NO FROM IOSHIFPERSONEL WHERE PERSONELSID = %1").arg(id)).toInt(),
            4);
        // The list's fourth column shows the shift description, not its number.
        QCOMPARE(w.list()->model()->index(0, 3).data().toString(), QString("عصر"));
        w.action("edit")->trigger();
        // With no organisation default password stored, the button that applies it stays disabled
        // even while editing.
        QVERIFY(!w.defaultPasswordButton()->isEnabled());
        QCOMPARE(w.defaultPasswordButton()->toolTip(), QString(kPortalPasswordUnsetHint));
        w.cancel();

        // The window sets it, through the same service as the command line.
        QSignalSpy said(&w, &forms::DataEntryWindow::messageShown);
        // The button for setting the organisation default is enabled even though none is stored
        // yet.
        QVERIFY(w.setDefaultPasswordButton()->isEnabled());
        const struct {
            const char* password;
            const char* repeat;
            const char* message;
        } refused[] = {{"short", "short", kPortalPasswordFormMessage},
            {"portal-default-1", "portal-default-2", kPortalPasswordRepeatMessage}};
        for (const auto& r : refused) {
            // The first case is refused for its form and the second because the repeat differs;
            // neither leaves a password stored.
            QVERIFY(!w.setPortalDefault(r.password, r.repeat));
            QCOMPARE(said.last().first().toString(), QString(r.message));
            QVERIFY(PortalDefaultPassword(*db_).isEmpty());
        }
        QVERIFY(w.setPortalDefault("portal-default-1", "portal-default-1"));
        QCOMPARE(said.last().first().toString(), QString(kPortalPasswordSetMessage));
        const QString stored = PortalDefaultPassword(*db_);
        QVERIFY(!stored.isEmpty());
        QTemporaryDir dir;
        // A 900 by 1200 picture saved as PNG, larger than what the window stores.
        QImage picture(900, 1200, QImage::Format_ARGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(dir.filePath("p.png")));

        w.action("edit")->trigger();
        QVERIFY(w.defaultPasswordButton()->isEnabled());
        // Clicking copies the stored hash into the employee's Password, which the check after post
        // compares verbatim.
        w.defaultPasswordButton()->click();
        QVERIFY(w.loadPhoto(dir.filePath("p.png")));
        // Clearing the shift box makes the edit store shift 0 in the existing row instead of
        // adding one.
        qobject_cast<QComboBox*>(w.editor(kShiftField))->setCurrentIndex(-1);
        QVERIFY(w.post());
        QCOMPARE(db_.scalar("SELECT Password FROM IOPERSONELS").toString(), stored);
        const QByteArray jpeg = db_.scalar("SELECT PERSONELSAX FROM IOPERSONELS").toByteArray();
        QVERIFY(jpeg.startsWith("\xFF\xD8"));
        // The stored photograph is re-encoded as JPEG and scaled from 1200 pixels high down to
        // 480.
        QCOMPARE(QImage::fromData(jpeg).height(), 480);
        QCOMPARE(db_.scalar("SELECT SHIFT_NO FROM IOSHIFPERSONEL").toInt(), 0);
        QCOMPARE(db_.scalar("SELECT COUNT(*) FROM IOSHIFPERSONEL").toInt(), 1);

        // Removing the employee (asked first in the window) takes the shift row.
        w.action("delete")->trigger();
        // The delete action asks for confirmation first; the sum of zero shows both the employee
        // and its shift row are gone.
        QCOMPARE(db_.scalar("SELECT COUNT(*) FROM IOPERSONELS").toInt()
                + db_.scalar("SELECT COUNT(*) FROM IOSHIFPERSONEL").toInt(),
            0);
    }

    void dateBoxesAndListButtons_data() { engines(); }
    void dateBoxesAndListButtons()
    {
        if (!db_.open())
            QSKIP("QELVAN_TEST_PG is not set");
        PersonnelWindow w(*db_, kMarkers);
        w.setProperty("quietMessages", true);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.action("insert")->trigger();

        // A double click on a date box opens the month view; its day goes into the box.
        auto* hired = qobject_cast<forms::JalaliDateEdit*>(w.editor("PERSONELSTARIKHESTEKHDAM"));
        // Set only if the modal month view was actually found.
        bool picked = false;
        // A zero timer fires inside the modal loop that the double click starts, which is when
        // activeModalWidget is the month view.
        QTimer::singleShot(0, [&] {
            auto* view = qobject_cast<forms::MonthViewDialog*>(QApplication::activeModalWidget());
            if (!view)
                return;
            picked = true;
            view->showDate(1403, 7, 15);
            view->accept();
        });
        // Blocks until the timer's accept closes the dialog.
        QTest::mouseDClick(hired, Qt::LeftButton);
        QVERIFY(picked);
        QCOMPARE(hired->text(), QString("1403/07/15"));

        // ".." opens the code-and-name editor; what is added there can be chosen at once.
        connect(&w, &PersonnelWindow::listEditorOpened, this, [](QDialog* dialog) {
            // Deferred with the dialog as context, so it runs once the dialog's own loop is
            // running. It adds the new row and accepts the dialog.
            QTimer::singleShot(0, dialog, [dialog] {
                auto* editor = dialog->findChild<SimpleEditor*>();
                editor->setProperty("quietMessages", true);
                editor->insert();
                qobject_cast<QLineEdit*>(editor->editor("NAME"))->setText("زن");
                editor->post();
                dialog->accept();
            });
        });
        // The button's object name is the list column prefixed with btnList_; clicking it emits
        // listEditorOpened with the dialog.
        w.findChild<QToolButton*>("btnList_SEXID")->click();
        const QVariant sex = db_.scalar("SELECT SEXID FROM IOSEX WHERE NAME = 'زن'");
        QVERIFY(sex.isValid());
        // The new item can be chosen right after the dialog closes, which shows the box was
        // reloaded.
        QVERIFY(choose(w.editor("SEXID"), sex));
        line(w, "PERSONELSCODE")->setText("31");
        line(w, "PERSONELSFIRSTNAME")->setText("ليلا");
        line(w, "PERSONELSLASTNAMES")->setText("صادقي");
        QVERIFY(w.post());
        QCOMPARE(
            db_.scalar("SELECT PERSONELSTARIKHESTEKHDAM FROM IOPERSONELS").toString(), QString("1403/07/15"));
        QCOMPARE(db_.scalar("SELECT SEXID FROM IOPERSONELS").toInt(), sex.toInt());
    }

    void aTimeRowSavesItsNewShiftFirst_data() { engines(); }
    void aTimeRowSavesItsNewShiftFirst()
    {
        if (!db_.open())
            QSKIP("QELVAN_TEST_PG is not set");
        addDayKinds();
        ShiftsWindow w(*db_);
        w.setProperty("quietMessages", true);
        QSignalSpy messages(&w, &DataEntryWindow::messageShown);

        // A shift that fails its own checks: the message, and no row.
        w.action("insert")->trigger();
        // No description is typed, so saving the master will fail.
        line(w, "SHIFT_NO")->setText("3");
        // Adding a time row saves the new shift first; when that save fails, no row is added and
        // no master row is stored.
        QVERIFY(!w.insertDetailRow());
        QCOMPARE(lastMessage(messages), QString(kNoShiftNameMessage));
        QCOMPARE(w.detailRows().size(), 0);
        QCOMPARE(w.mode(), DataEntryWindow::Inserting);
        QCOMPARE(db_.scalar("SELECT COUNT(*) FROM IOSHIFTMASTER").toInt(), 0);

        // Named, it is saved before the row is added and stays in editing.
        line(w, "DESCRIPT")->setText("صبح");
        // Radio buttons are named after their column and value; the next check confirms the stored
        // values 1 and 2.
        w.findChild<QRadioButton*>("IsLoopShift_1")->click();
        w.findChild<QRadioButton*>("ForgetTime_2")->click();
        // The window is shown and made active so the grid can take keyboard focus.
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(w.insertDetailRow());
        // The keyboard goes to the new row; a time box left untouched stays
        // empty, not ":".
        auto* grid = w.findChild<QTableView*>("DetailGrid");
        QVERIFY(grid->hasFocus());
        QCOMPARE(grid->currentIndex().row(), 0);
        // The first-entry column is found by its header text, not by a fixed index.
        int entry = 0;
        while (grid->model()->headerData(entry, Qt::Horizontal).toString() != "ورود اول")
            ++entry;
        // Opens the cell editor and closes it again without typing anything. commitData and
        // closeEditor are protected in QAbstractItemView, so they are called through invokeMethod.
        const QModelIndex cell = grid->model()->index(0, entry);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        auto* box = grid->viewport()->findChild<QLineEdit*>();
        QVERIFY(box);
        QVERIFY(QMetaObject::invokeMethod(grid, "commitData", Q_ARG(QWidget*, box)));
        QVERIFY(QMetaObject::invokeMethod(grid, "closeEditor", Q_ARG(QWidget*, box),
            Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint)));
        QCOMPARE(cell.data().toString(), QString());
        // The master row exists with the radio values saved before the time row was added.
        QCOMPARE(db_.scalar("SELECT COUNT(*) FROM IOSHIFTMASTER WHERE SHIFT_NO = 3 AND IsLoopShift = 1 AND "
                            "ForgetTime = 2")
                     .toInt(),
            1);
        QCOMPARE(w.mode(), DataEntryWindow::Editing);
        QCOMPARE(w.detailRows().size(), 1);

        // A row without its day kind is refused with its message.
        w.setDetailCell(0, "ROW_ID", 1);
        // "7:30" is stored zero-padded, as the final query shows.
        w.setDetailCell(0, "H_ENT1", "7:30");
        // Refused because the row still has no DAY_KIND.
        QVERIFY(!w.post());
        QCOMPARE(lastMessage(messages), QString(kNoDayKindMessage));
        w.setDetailCell(0, "DAY_KIND", 2);
        w.setDetailCell(0, "CheckRound", 1);
        QVERIFY(w.post());
        QCOMPARE(
            db_.scalar(
                   "SELECT H_ENT1 FROM IOSHIFTDETAIL WHERE SHIFT_NO = 3 AND DAY_KIND = 2 AND CheckRound = 1")
                .toString(),
            QString("07:30"));
    }

    void dayLengthsAtTheBottom_data() { engines(); }
    void dayLengthsAtTheBottom()
    {
        if (!db_.open())
            QSKIP("QELVAN_TEST_PG is not set");
        // Stores 450 minutes, which the box shows as 07:30.
        SetLimitedDayMinutes(*db_, 450);
        ShiftsWindow w(*db_);
        w.setProperty("quietMessages", true);
        QCOMPARE(w.limitedDayBox()->text(), QString("07:30"));
        QCOMPARE(w.limitedDayHours()->text(), QString("(8 ساعت)"));
        // Typed as 6:45 and saved by the button: 6 × 60 + 45 = 405 minutes.
        w.limitedDayBox()->setText("6:45");
        w.findChild<QPushButton*>("btnSaveMinutOfDay")->click();
        QCOMPARE(db_.scalar("SELECT MinutOfDay FROM IOMOSHAKHASATSAZMAN").toInt(), 405);
        w.dayLengthBox()->setText("7:20");
        // Marks the box as edited, as typing would, before saveDayLength is called.
        w.dayLengthBox()->setModified(true);
        QVERIFY(w.saveDayLength());
        QCOMPARE(db_.scalar("SELECT TimeOfDay FROM IOMOSHAKHASATSAZMAN").toString(), QString("07:20"));
    }

    void bandsAndDaysBelongToTheirChoice_data() { engines(); }
    void bandsAndDaysBelongToTheirChoice()
    {
        if (!db_.open())
            QSKIP("QELVAN_TEST_PG is not set");
        ShiftService shifts(*db_);
        // Two shifts, so the bands window has two masters to choose between.
        for (const char* n : {"1", "2"}) {
            services::Record s{{"SHIFT_NO", n}, {"DESCRIPT", QString("شيفت ") + n}};
            shifts.save(s, {}, true);
        }
        BandsWindow bands(*db_);
        QCOMPARE(bands.masterCount(), 2);
        // chooseMaster takes a list position; position 1 holds shift 2.
        QVERIFY(bands.chooseMaster(1));
        QCOMPARE(bands.chosenKey(), 2);
        // The empty kind is stored as 0.
        QVERIFY(bands.rows()->setCell(0, "Zarib", "1.5"));
        QVERIFY(bands.rows()->setCell(0, "maxT", "2:00"));
        // Type was left empty, and it is stored as 0; the maxT typed as "2:00" is stored as
        // "02:00".
        QVERIFY(bands.rows()->postRow());
        QVERIFY(bands.rows()->setCell(1, "Type", 6));
        QVERIFY(bands.rows()->setCell(1, "Zarib", "2"));
        QVERIFY(bands.rows()->postRow());
        QCOMPARE(
            db_.scalar(
                   "SELECT COUNT(*) FROM IOShiftsZaribs WHERE SHIFT_NO = 2 AND Type = 0 AND maxT = '02:00'")
                .toInt(),
            1);
        // The Type column shows a label for the number, not the number itself.
        QCOMPARE(bands.rows()->grid()->model()->index(1, bands.rows()->columnOf("Type")).data().toString(),
            QString("تاخير"));
        QVERIFY(bands.chooseMaster(0));
        // Shift 1 has no bands, so its row list is empty.
        QCOMPARE(bands.rows()->rowCount(), 0);

        // Two employees inserted directly, to serve as masters of the days window.
        db_->exec("INSERT INTO IOPERSONELS (PERSONELSCODE, PERSONELSFIRSTNAME, PERSONELSLASTNAMES) VALUES "
                  "('00000001', 'a', 'b'), ('00000002', 'c', 'd')");
        ShiftDaysWindow days(*db_);
        days.setProperty("quietMessages", true);
        QSignalSpy dayMessages(&days, &MasterAndRowsWindow::messageShown);
        QVERIFY(days.chooseMaster(0));
        QVERIFY(days.rows()->setCell(0, kDayDateField, "1403/07/09"));
        QVERIFY(days.rows()->setCell(0, "ShiftMasterId", 2));
        // The date is stored as a day number from JalaliToDayNumber, which the count below
        // matches.
        QVERIFY(days.rows()->postRow());
        // A day saved without a date keeps 0 and shows no date.
        QVERIFY(days.rows()->setCell(1, "Tozih", "بدون تاريخ"));
        QVERIFY(days.rows()->postRow());
        QCOMPARE(
            db_.scalar(QString("SELECT COUNT(*) FROM IOShifPersonDay WHERE FDate = %1 AND ShiftMasterId = 2")
                           .arg(JalaliToDayNumber("1403/07/09")))
                .toInt(),
            1);
        QCOMPARE(db_.scalar("SELECT COUNT(*) FROM IOShifPersonDay WHERE FDate = 0").toInt(), 1);
        // After a refresh the undated row comes first and its date cell is blank.
        days.rows()->refresh();
        const int dateColumn = days.rows()->columnOf(kDayDateField);
        QCOMPARE(days.rows()->grid()->model()->index(0, dateColumn).data().toString(), QString());
        QCOMPARE(days.rows()->grid()->model()->index(1, dateColumn).data().toString(), QString("1403/07/09"));

        // A refused day keeps the cursor, and its employee stays chosen.
        const int first = days.chosenKey();
        // A 32nd day of the month is not a valid date.
        QVERIFY(days.rows()->setCell(2, kDayDateField, "1403/07/32"));
        QVERIFY(!days.rows()->postRow());
        QCOMPARE(
            lastMessage(dayMessages), QString::fromUtf8(kWrongDateMessage.data(), kWrongDateMessage.size()));
        // Changing employee is refused while the pending row is invalid, and the choice stays put.
        QVERIFY(!days.chooseMaster(1));
        QCOMPARE(days.chosenKey(), first);
        QVERIFY(days.rows()->setCell(2, kDayDateField, "1403/07/30"));
        // Once the date is corrected, changing employee posts the pending row: 2 earlier rows + 1
        // = 3.
        QVERIFY(days.chooseMaster(1));
        QVERIFY(days.chosenKey() != first);
        QCOMPARE(days.rows()->rowCount(), 0);
        QCOMPARE(db_.scalar("SELECT COUNT(*) FROM IOShifPersonDay").toInt(), 3);
    }

    // A person, two shifts, a band and a day's assignment made in the windows
    // are what the calculation computes with.
    void windowsFeedTheCalculation_data() { engines(); }
    void windowsFeedTheCalculation()
    {
        if (!db_.open())
            QSKIP("QELVAN_TEST_PG is not set");
        addDayKinds();
        CalendarService calendars(*db_);
        services::Record year{
            {"CALENDERMASTERYEAR", "1403"}, {"CALENDERMASTERNAME", "تقويم 1403"}, {"FIRSTDAY", "0"}};
        // The saved calendar's key, which each shift is linked to.
        const QVariant calendar = calendars.save(year, true);

        {
            // Each window lives in its own block, so it is destroyed before the next one opens.
            ShiftsWindow shifts(*db_);
            shifts.setProperty("quietMessages", true);
            // Shift 1 runs 08:00 to 16:00 and shift 2 runs 10:00 to 14:00, both on day kind 0.
            QVERIFY(addShift(shifts, 1, "اداري", "08:00", "16:00", calendar));
            QVERIFY(addShift(shifts, 2, "کوتاه", "10:00", "14:00", calendar));
        }
        {
            PersonnelWindow personnel(*db_, kMarkers);
            personnel.setProperty("quietMessages", true);
            personnel.action("insert")->trigger();
            line(personnel, "PERSONELSCODE")->setText("1001");
            line(personnel, "PERSONELSFIRSTNAME")->setText("علي");
            line(personnel, "PERSONELSLASTNAMES")->setText("احمدي");
            qobject_cast<forms::JalaliDateEdit*>(personnel.editor("PERSONELSTARIKHESTEKHDAM"))
                ->setMaskedText("1403/01/01");
            // Shift 1 becomes the employee's static shift.
            QVERIFY(choose(personnel.editor(kShiftField), 1));
            QVERIFY(personnel.post());
        }
        {
            // Through the date box and the shift box below the days.
            ShiftDaysWindow days(*db_);
            // The only employee.
            QVERIFY(days.chooseMaster(0));
            days.dateBox()->setMaskedText("1403/07/02");
            const int shift = days.shiftBox()->findData(2);
            QVERIFY(shift >= 0);
            days.shiftBox()->setCurrentIndex(shift);
            // setCurrentIndex does not emit activated, so the signal a user's choice would send is
            // emitted by hand.
            emit days.shiftBox()->activated(shift);
            QVERIFY(days.rows()->postRow());
            QCOMPARE(
                db_.scalar(
                       QString("SELECT COUNT(*) FROM IOShifPersonDay WHERE FDate = %1 AND ShiftMasterId = 2")
                           .arg(JalaliToDayNumber("1403/07/02")))
                    .toInt(),
                1);
        }

        punches::StoreRequest request;
        const std::pair<const char*, const char*> punched[]
            = {{"1403/07/01", "08:00"}, {"1403/07/01", "16:00"}, {"1403/07/02", "10:00"},
                {"1403/07/02", "14:00"}, {"1403/07/03", "08:00"}, {"1403/07/03", "18:00"},
                {"1403/07/04", "10:00"}, {"1403/07/04", "14:00"}};
        for (const auto& [date, time] : punched) {
            // Every time is on the hour, so the hour × 60 gives the minute of day.
            const int hour = QString(time).left(2).toInt();
            // "00001001" is the normalised card of the employee typed in as 1001.
            request.punches.push_back(punches::Punch{
                "00001001", JalaliToDayNumber(date), hour * 60, 0, punches::PunchKind::Punch, 0});
        }
        // A cancel flag that is never raised.
        const std::atomic<bool> never{false};
        QCOMPARE(punches::StorePunches(*db_, request, never).stored, 8);

        // Each calculation covers all four days for every employee.
        auto calculate = [&] {
            calc::RunRequest run;
            run.selection
                = calc::ResolveSelection(*db_, "1403/07/01", "1403/07/04", calc::PersonScope::everyone());
            return calc::CalculatePersons(*db_, run, never);
        };
        // One result row per day for the single employee.
        QCOMPARE(calculate().rows, 4);
        QCOMPARE(minutes("Working", "1403/07/01"), 8 * 60);
        QCOMPARE(minutes("Delay", "1403/07/01"), 0);
        // 10:00 to 14:00 is the whole of that day's own shift, and late and
        // early on a day of the employee's static shift.
        QCOMPARE(minutes("Working", "1403/07/02"), 4 * 60);
        QCOMPARE(minutes("Delay", "1403/07/02") + minutes("Hurry", "1403/07/02"), 0);
        QCOMPARE(minutes("UnderTimeAll", "1403/07/02"), 0);
        // On day 4 the static shift is 08:00 to 16:00 and the punches are 10:00 and 14:00, giving
        // 2 hours late and 2 hours early.
        QCOMPARE(minutes("Delay", "1403/07/04"), 2 * 60);
        QCOMPARE(minutes("Hurry", "1403/07/04"), 2 * 60);
        // On day 3 the employee left at 18:00 against a 16:00 end, giving 2 hours of overtime
        // after the shift.
        QCOMPARE(minutes("OverTimeLast", "1403/07/03"), 2 * 60);
        // The total before the band is added, for comparison after recalculating.
        const int overtime = minutes("OverTimeAll", "1403/07/03");

        // A band doubling the overtime after the shift, typed into the bands window.
        {
            BandsWindow bands(*db_);
            QVERIFY(bands.chooseMaster(0));
            QCOMPARE(bands.chosenKey(), 1);
            // For shift 1, a band of type 5 with factor 2 covering 00:00 to 04:00.
            QVERIFY(bands.rows()->setCell(0, "Type", 5));
            QVERIFY(bands.rows()->setCell(0, "Zarib", "2"));
            QVERIFY(bands.rows()->setCell(0, "minT", "00:00"));
            QVERIFY(bands.rows()->setCell(0, "maxT", "04:00"));
            QVERIFY(bands.rows()->postRow());
        }
        QCOMPARE(calculate().rows, 4);
        // The doubled band adds the 2 hours once more to the day's total overtime.
        QCOMPARE(minutes("OverTimeAll", "1403/07/03"), overtime + 2 * 60);
    }
};

int main(int argc, char* argv[])
{
    // Widgets need a QApplication; SetUpApplication then applies the program's style before the
    // tests run.
    QApplication app(argc, argv);
    qelvan::forms::SetUpApplication(app);
    PersonnelUiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "personnel_ui_test.moc"
