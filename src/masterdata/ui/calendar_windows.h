#pragma once

#include "forms/data_entry_window.h"
#include "forms/grid_edit_window.h"
#include "masterdata/calendars.h"

#include <QDialog>

#include <cstdint>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QTabBar;

namespace qelvan::forms {
class JalaliMonthGrid;
}

namespace qelvan::masterdata::ui {

// The kinds of day, edited in place (TFormDayKinds).
class DayKindsWindow : public forms::GridEditWindow {
    Q_OBJECT

public:
    explicit DayKindsWindow(db::Database& db, QWidget* parent = nullptr);
};

// Calendar headers (TCalendarFrm). A new year is generated with its days on
// saving; "نمايش تقويم" (or a double click in the list) opens its month view.
class CalendarWindow : public forms::DataEntryWindow {
    Q_OBJECT

public:
    explicit CalendarWindow(db::Database& db, QWidget* parent = nullptr);

    // Opens the month view of the current calendar, modally; does nothing
    // while the header is being inserted or edited.
    void showMonths();
    // Marks the official holidays of the current calendar's year
    // (MarkOfficialHolidays) and says how many days changed.
    void markHolidays();

signals:
    // Emitted with the month view before it runs modally, so tests can drive it.
    void monthViewOpened(QDialog* view);

private:
    db::Database& db_;
};

// The month view of one calendar (TShowCalFrm): month tabs, the month grid,
// and the kind of the chosen day, of every day on its weekday, or of every
// period-th day from it on.
class CalendarMonthView : public QDialog {
    Q_OBJECT

public:
    CalendarMonthView(db::Database& db, int calendarId, int year, QWidget* parent = nullptr);

    forms::JalaliMonthGrid* grid() const { return grid_; }
    QTabBar* months() const { return months_; }
    QLineEdit* periodBox() const { return period_; }
    // The day shown below the grid, 0 when the grid is outside the calendar.
    int32_t shownDay() const { return shownDay_; }
    int shownKind() const;

    void selectDay(int32_t dayNumber);
    // Sets the kind of the shown day (as choosing its radio button does).
    bool setKind(int kind);
    bool applyToSameWeekday();
    bool applyEveryPeriod();

    bool quietMessages = false;
    QString lastMessage;

private:
    void showDay();
    void showMessage(const QString& text);

    db::Database& db_;
    int calendarId_;
    int year_;
    int32_t shownDay_ = 0;
    forms::JalaliMonthGrid* grid_ = nullptr;
    QTabBar* months_ = nullptr;
    QLabel* caption_ = nullptr;
    QLabel* dayLabel_ = nullptr;
    QLabel* colour_ = nullptr;
    QButtonGroup* kinds_ = nullptr;
    QLineEdit* period_ = nullptr;
    QList<services::Record> dayKinds_;
};

} // namespace qelvan::masterdata::ui
