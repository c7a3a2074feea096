// The date grid, the pop-up picker, the month view and the date box, driven
// offscreen as a user drives them.

#include "calendar/jalali_day_number.h"
#include "forms/application_style.h"
#include "forms/date_picker_dialog.h"
#include "forms/jalali_date_edit.h"
#include "forms/jalali_month_grid.h"
#include "forms/month_view_dialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMap>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

using namespace qelvan;
using namespace qelvan::forms;

namespace {

// Callers pass only real dates, so the value EncodeJalaliDay returns is read directly.
int dayNumber(int year, int month, int day)
{
    return *EncodeJalaliDay(year, month, day);
}

QString text(int number)
{
    // Gives the YYYY/MM/DD text that the tests compare against.
    return QString::fromStdString(DayNumberToJalali(number));
}

QString todayText()
{
    // The cast drops any fraction of the day that TodayDayNumber carries.
    return text(static_cast<int>(TodayDayNumber()));
}

// The first month from 1403 on whose day 1 falls on the weekday (1 Sunday ... 7 Saturday).
JalaliDate monthStartingOn(int weekday)
{
    // i counts months from Farvardin 1403, and the first match is returned; for example, i = 13 is
    // 1404/02.
    for (int i = 0;; ++i) {
        const int year = 1403 + i / 12;
        const int month = i % 12 + 1;
        if (JalaliWeekday(dayNumber(year, month, 1)) == weekday)
            return {year, month, 1};
    }
}

// Runs the step on the named window once it is up as the modal window, so a
// test can drive a dialog while the code under test waits in its exec().
void whenModal(const QString& name, std::function<void(QWidget*)> step)
{
    // The timer has no parent and deletes itself once the step has run; it polls every 10 ms.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, name, step] {
        QWidget* w = QApplication::activeModalWidget();
        // Keeps polling until the named window is the active modal window and is visible.
        if (!w || w->objectName() != name || !w->isVisible())
            return;
        // The timer is stopped before the step, so the step runs once even if it processes events;
        // deleteLater waits, so the timer stays valid while the step runs.
        poll->stop();
        poll->deleteLater();
        step(w);
    });
    poll->start(10);
}

QWidget* topLevel(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            return w;
    // Null when no top-level window has that name.
    return nullptr;
}

} // namespace

class DateControlsTest : public QObject {
    Q_OBJECT

private slots:
    void gridLaysOutAMonthSaturdayToFriday_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("firstColumn");
        QTest::addColumn<QString>("seventhCell");
        // Weekday 6 is Friday, 7 Saturday and 1 Sunday; they map to grid columns 6, 0 and 1, since
        // the grid runs Saturday to Friday.
        const JalaliDate friday = monthStartingOn(6);
        const JalaliDate saturday = monthStartingOn(7);
        const JalaliDate sunday = monthStartingOn(1);
        // Day 1 in the last column, then day 2 opens the next row.
        QTest::addRow("starts on a Friday") << friday.year << friday.month << 6 << "1";
        // The seventh cell is 7 - firstColumn: day 7 for a Saturday start, day 6 for a Sunday
        // start.
        QTest::addRow("starts on a Saturday") << saturday.year << saturday.month << 0 << "7";
        QTest::addRow("starts on a Sunday") << sunday.year << sunday.month << 1 << "6";
    }

    void gridLaysOutAMonthSaturdayToFriday()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, firstColumn);
        QFETCH(QString, seventhCell);
        JalaliMonthGrid grid;
        grid.setSelectedDay(dayNumber(year, month, 1));
        // Row 0 holds the weekday names, Saturday first and Friday last.
        QCOMPARE(grid.cellText(0, 0), QString("شنبه"));
        QCOMPARE(grid.cellText(0, 6), QString("جمعه"));
        // The cells before day 1 in its row are empty.
        for (int c = 0; c < firstColumn; ++c)
            QCOMPARE(grid.cellText(1, c), QString());
        QCOMPARE(grid.cellText(1, firstColumn), QString("1"));
        QCOMPARE(grid.cellText(1, 6), seventhCell);
        // Row 2 opens with day 8 - firstColumn, for example day 7 when the month starts on a
        // Sunday.
        QCOMPARE(grid.cellText(2, 0), QString::number(8 - firstColumn));
        // Selecting day 1 makes its cell, in row 1, the current cell.
        QCOMPARE(grid.currentRow(), 1);
        QCOMPARE(grid.currentColumn(), firstColumn);
        // The month's last day is the last filled cell.
        const int length = JalaliMonthLength(year, month);
        // last is the position of the final day counted from row 1, column 0; for example,
        // firstColumn 6 and 31 days give 36, which is row 6, column 1.
        const int last = firstColumn + length - 1;
        QCOMPARE(grid.cellText(1 + last / 7, last % 7), QString::number(length));
        // Only checked when the last day is not already in the Friday column.
        if (last % 7 < 6)
            QCOMPARE(grid.cellText(1 + last / 7, last % 7 + 1), QString());
    }

    void gridMovesKeepOrClampTheDay_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("to");
        const auto row = [](const char* name, const char* from, const char* action, const char* to) {
            QTest::addRow("%s", name) << QString(from) << QString(action) << QString(to);
        };
        // 1403/07/01 is a Sunday: day 14 is in the first column, day 13 in the last.
        row("next month clamps 31 Shahrivar", "1403/06/31", "next month", "1403/07/30");
        // Moving by months keeps the day where the target month has it and otherwise clamps to
        // that month's last day; 1399 is a leap year, so 30 Esfand falls back to 29 in 1400 and
        // 1398.
        row("previous month clamps into Esfand", "1403/01/31", "previous month", "1402/12/29");
        row("next month over the year's end", "1403/12/30", "next month", "1404/01/30");
        row("next year from a leap 30 Esfand", "1399/12/30", "next year", "1400/12/29");
        row("previous year from a leap 30 Esfand", "1399/12/30", "previous year", "1398/12/29");
        row("next year keeps the day", "1403/07/15", "next year", "1404/07/15");
        // setPart ignores a value that would make an invalid date, rather than clamping it: Esfand
        // has no day 31 and Mehr has 30 days.
        row("month 13 is ignored", "1403/07/15", "month 13", "1403/07/15");
        row("month 12 from day 31 is ignored", "1403/01/31", "month 12", "1403/01/31");
        row("day past the month is ignored", "1403/07/15", "day 31", "1403/07/15");
        // The grid runs right to left, so Left is the following day and Right the day before.
        row("Left is the next day", "1403/07/15", "Left", "1403/07/16");
        row("Right is the day before", "1403/07/15", "Right", "1403/07/14");
        row("Down is a week on", "1403/07/15", "Down", "1403/07/22");
        // Up from the first week would leave the month, so the selection stays.
        row("Up stays inside the month", "1403/07/05", "Up", "1403/07/05");
        // At the month's last day or the row's edge, Left and Right move a whole month and keep
        // the day.
        row("Left on day 30", "1403/07/30", "Left", "1403/08/30");
        row("Left in the Friday column", "1403/07/13", "Left", "1403/08/13");
        row("Right on day 1", "1403/07/01", "Right", "1403/06/01");
        row("Right in the Saturday column", "1403/07/14", "Right", "1403/06/14");
    }

    void gridMovesKeepOrClampTheDay()
    {
        static const QMap<QString, Qt::Key> kArrows
            = {{"Left", Qt::Key_Left}, {"Right", Qt::Key_Right}, {"Up", Qt::Key_Up}, {"Down", Qt::Key_Down}};
        QFETCH(QString, from);
        QFETCH(QString, action);
        QFETCH(QString, to);
        JalaliMonthGrid grid;
        // A time fraction rides along, as today's selection carries one.
        grid.setSelectedDay(JalaliToDayNumber(from.toStdString()) + 0.25);
        QSignalSpy changed(&grid, &JalaliMonthGrid::changed);
        if (action == "next month")
            grid.moveMonths(1);
        else if (action == "previous month")
            grid.moveMonths(-1);
        else if (action == "next year")
            grid.nextYear();
        else if (action == "previous year")
            grid.previousYear();
        else if (action.startsWith("month "))
            grid.setPart(JalaliMonthGrid::Month, action.mid(6).toInt());
        else if (action.startsWith("day "))
            grid.setPart(JalaliMonthGrid::Day, action.mid(4).toInt());
        else
            QTest::keyClick(&grid, kArrows.value(action));
        QCOMPARE(text(static_cast<int>(grid.selectedDay())), to);
        QCOMPARE(grid.selectedDay() - static_cast<int>(grid.selectedDay()), 0.25);
        // changed fires exactly once for a real move and never for an ignored action.
        QCOMPARE(changed.count(), from == to ? 0 : 1);
        // The current cell always follows the selected day.
        QCOMPARE(grid.cellText(grid.currentRow(), grid.currentColumn()),
            QString::number(grid.part(JalaliMonthGrid::Day)));
    }

    void pickerPlacement_data()
    {
        QTest::addColumn<QRect>("box");
        QTest::addColumn<QPoint>("expected");
        // A 300 x 250 picker on a 1024 x 768 screen.
        QTest::addRow("under the box, right edges aligned") << QRect(500, 100, 120, 24) << QPoint(320, 124);
        // 130 - 300 would be negative, so the picker is clamped to x = 0.
        QTest::addRow("pushed right off the left edge") << QRect(10, 100, 120, 24) << QPoint(0, 124);
        // Aligned it would end at 1100, past 1024, so it moves to 1024 - 300 = 724.
        QTest::addRow("pulled in from the right edge") << QRect(900, 100, 200, 24) << QPoint(724, 124);
        // Below, it would reach 624 + 250 = 874, past 768, so it sits above the box: 600 - 250 =
        // 350.
        QTest::addRow("above the box near the bottom") << QRect(500, 600, 120, 24) << QPoint(320, 350);
    }

    void pickerPlacement()
    {
        QFETCH(QRect, box);
        QFETCH(QPoint, expected);
        QCOMPARE(PickerPosition(box, QSize(300, 250), QRect(0, 0, 1024, 768)), expected);
    }

    void pickerKeys_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("title");
        // The picker opens on today; each row first moves it to 1403/07/15.
        QTest::addRow("Esc leaves the box") << "" << QList<int>{Qt::Key_Escape} << "1402/01/01"
                                            << "تقويم";
        // A caption is added to the title after a fixed prefix.
        QTest::addRow("Enter writes the date") << "از تاريخ" << QList<int>{Qt::Key_Enter} << "1403/07/15"
                                               << "تنظيم تاريخ از تاريخ";
        QTest::addRow("Page Up is the next month")
            << "" << QList<int>{Qt::Key_PageUp, Qt::Key_Return} << "1403/08/15"
            << "تقويم";
        QTest::addRow("Page Down is the month before")
            << "" << QList<int>{Qt::Key_PageDown, Qt::Key_Enter} << "1403/06/15"
            << "تقويم";
        QTest::addRow("Home is the next year")
            << "" << QList<int>{Qt::Key_Home, Qt::Key_Enter} << "1404/07/15"
            << "تقويم";
        QTest::addRow("End is the year before")
            << "" << QList<int>{Qt::Key_End, Qt::Key_Enter} << "1402/07/15"
            << "تقويم";
        QTest::addRow("Insert is today")
            << "" << QList<int>{Qt::Key_Insert, Qt::Key_Enter} << todayText() << "تقويم";
        QTest::addRow("arrows move the day, then Esc")
            << "" << QList<int>{Qt::Key_Left, Qt::Key_Escape} << "1402/01/01"
            << "تقويم";
    }

    void pickerKeys()
    {
        QFETCH(QString, caption);
        QFETCH(QList<int>, keys);
        QFETCH(QString, expected);
        QFETCH(QString, title);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* box = new QLineEdit("1402/01/01", &window);
        layout->addWidget(box);
        window.show();
        QString openedOn;
        QString shownTitle;
        QString titleLabel;
        // PickDateInto blocks in the dialog's exec, so the picker is driven from this timer
        // callback.
        whenModal("TSelectFDateForm", [&](QWidget* picker) {
            auto* grid = picker->findChild<JalaliMonthGrid*>();
            // Recorded before any change: the picker opens on today, not on the box's text.
            openedOn = text(static_cast<int>(grid->selectedDay()));
            shownTitle = picker->windowTitle();
            grid->setSelectedDay(dayNumber(1403, 7, 15));
            // The title label is read after the selection, so it shows the selected date.
            titleLabel = picker->findChild<QLabel*>("lblTitle")->text();
            for (int key : keys)
                QTest::keyClick(grid, Qt::Key(key));
        });
        // Returns whether a date was written; Esc leaves the box's text as it was.
        const bool picked = PickDateInto(box, caption);
        QCOMPARE(box->text(), expected);
        QCOMPARE(picked, expected != "1402/01/01");
        QCOMPARE(openedOn, todayText());
        QCOMPARE(shownTitle, title);
        QCOMPARE(titleLabel, QString("1403/07/15"));
        // After closing, the picker still exists as a hidden top-level window.
        QVERIFY(!topLevel("TSelectFDateForm")->isVisible());
    }

    void dateBoxWarnsWhenLeftWithAWrongDate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("warns");
        // Dates are typed as digits without slashes; 0 means no valid day number. 1399 is a leap
        // year, 1400 is not.
        QTest::addRow("30 Esfand of a common year") << "14001230" << 0 << true;
        QTest::addRow("30 Esfand of a leap year") << "13991230" << dayNumber(1399, 12, 30) << false;
        QTest::addRow("month 13") << "14021301" << 0 << true;
        QTest::addRow("half typed") << "14001" << 0 << true;
        QTest::addRow("left blank") << "" << 0 << false;
    }

    void dateBoxWarnsWhenLeftWithAWrongDate()
    {
        QFETCH(QString, typed);
        QFETCH(int, number);
        QFETCH(bool, warns);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* box = new JalaliDateEdit(&window);
        // Set before typing; the warning is then checked through the wrongDate signal.
        box->quietMessages = true;
        auto* next = new QLineEdit(&window);
        layout->addWidget(box);
        layout->addWidget(next);
        window.show();
        window.activateWindow();
        // Focus changes only reach the box once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        // Typing starts at the first position of the box.
        box->setCursorPosition(0);
        QSignalSpy changed(box, &JalaliDateEdit::dayNumberChanged);
        QSignalSpy wrong(box, &JalaliDateEdit::wrongDate);
        QTest::keyClicks(box, typed);
        // Nothing but a real date reaches the bound column, even while typing.
        QCOMPARE(box->dayNumber(), number);
        // The last day number emitted must equal the expected one, or 0 when nothing was emitted.
        QCOMPARE(changed.isEmpty() ? 0 : changed.last().at(0).toInt(), number);

        // Leaving the box is what triggers the date check.
        next->setFocus(Qt::TabFocusReason);
        if (warns) {
            // The warning can arrive after later events, so it is polled for; focus goes back to
            // the box.
            QTRY_COMPARE(wrong.count(), 1);
            QCOMPARE(wrong.first().at(0).toString(), QString("تاريخ اشتباه است"));
            QTRY_VERIFY(box->hasFocus());
        } else {
            // Gives any late warning a chance to arrive before checking that none came.
            QTest::qWait(20);
            QVERIFY(wrong.isEmpty());
            QVERIFY(next->hasFocus());
        }
    }

    void dateBoxPicksAndBindsADayNumber_data()
    {
        QTest::addColumn<bool>("byDoubleClick");
        QTest::addRow("the button beside the box") << false;
        QTest::addRow("a double click in the box") << true;
    }

    void dateBoxPicksAndBindsADayNumber()
    {
        QFETCH(bool, byDoubleClick);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* box = new JalaliDateEdit(&window);
        layout->addWidget(box);
        // The caption appears in the picker's title, checked below.
        box->pickerCaption = "تا تاريخ";
        box->setDayNumber(dayNumber(1399, 12, 30));
        QCOMPARE(box->date(), QString("1399/12/30"));
        // A day number of 0 blanks the box.
        box->setDayNumber(0);
        QVERIFY(box->isBlank());
        window.show();
        // Created after the setup calls, so only the pick is counted.
        QSignalSpy changed(box, &JalaliDateEdit::dayNumberChanged);
        QString title;
        whenModal("TSelectFDateForm", [&](QWidget* picker) {
            title = picker->windowTitle();
            auto* grid = picker->findChild<JalaliMonthGrid*>();
            grid->setSelectedDay(dayNumber(1403, 7, 15));
            QTest::keyClick(grid, Qt::Key_Enter);
        });
        if (byDoubleClick)
            QTest::mouseDClick(box, Qt::LeftButton);
        else
            box->findChild<QAction*>("btnPickDate")->trigger();
        QCOMPARE(title, QString("تنظيم تاريخ تا تاريخ"));
        QCOMPARE(box->date(), QString("1403/07/15"));
        QCOMPARE(box->dayNumber(), dayNumber(1403, 7, 15));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toInt(), dayNumber(1403, 7, 15));
    }

    void monthViewReturnsTheSelectedCell_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("laterMonth");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("expected");
        // 1403/07/01 is a Sunday, so the first cell of Mehr 1403 is empty.
        QTest::addRow("Enter on a day") << 1403 << 7 << 15 << 0 << int(Qt::Key_Enter) << "1403/07/15";
        QTest::addRow("Esc closes with the cell too")
            << 1399 << 12 << 30 << 0 << int(Qt::Key_Escape) << "1399/12/30";
        QTest::addRow("double click on a day") << 1403 << 7 << 9 << 0 << 0 << "1403/07/09";
        // Day 0 selects cell (1, 0), which is empty because Mehr 1403 starts on a Sunday, so the
        // result is empty.
        QTest::addRow("an empty cell gives nothing") << 1403 << 7 << 0 << 0 << int(Qt::Key_Enter) << "";
        // Switching to Esfand 1400, a common year, turns day 31 into 29.
        QTest::addRow("another month keeps the day or its last")
            << 1400 << 1 << 31 << 12 << int(Qt::Key_Enter) << "1400/12/29";
    }

    void monthViewReturnsTheSelectedCell()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(int, laterMonth);
        QFETCH(int, key);
        QFETCH(QString, expected);
        QString openedOn;
        whenModal("MonthView", [&](QWidget* w) {
            // The window's name matched MonthView, so it is that dialog.
            auto* view = static_cast<MonthViewDialog*>(w);
            // Read before any change, so it shows the day the view opened on.
            openedOn = view->result();
            view->showDate(year, month, day);
            if (day == 0)
                view->grid()->setCurrentCell(1, 0);
            if (laterMonth > 0)
                view->monthBox()->setCurrentIndex(laterMonth - 1);
            QTableWidget* grid = view->grid();
            if (key != 0)
                QTest::keyClick(grid, Qt::Key(key));
            else {
                // As the system delivers it: a click, then the double click.
                const QPoint at = grid->visualItemRect(grid->currentItem()).center();
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
            }
        });
        // Blocks until the dialog closes and returns the chosen date's text, or an empty text.
        QCOMPARE(PickJalaliDate(), expected);
        QCOMPARE(openedOn, todayText());
    }
};

int main(int argc, char* argv[])
{
    // The widget tests need a QApplication; its arguments are then passed on to QTest::qExec.
    QApplication app(argc, argv);
    SetUpApplication(app);
    DateControlsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "date_controls_test.moc"
