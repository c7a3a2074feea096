#pragma once

#include <QColor>
#include <QHash>
#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>

namespace qelvan::forms {

// One Jalali month as a 7 x 7 grid (TFCalendar): a header row of weekday
// names, then six week rows. It works on a day number from the calendar
// engine; Qt's own Jalali calendar is a day off from 1437 on.
class JalaliMonthGrid : public QWidget {
    Q_OBJECT

public:
    enum PartKind { Year = 1, Month = 2, Day = 3 };

    explicit JalaliMonthGrid(QWidget* parent = nullptr);

    // The selected day number; a time fraction is kept as given.
    double selectedDay() const { return selected_; }
    void setSelectedDay(double number);

    // The year, month or day of the selection; -1 for another kind.
    int part(int kind) const;
    // Ignored for a value below 1, a month above 12, a day past the month's
    // end, or when the resulting date does not exist.
    void setPart(int kind, int value);
    // By one or more months, keeping the day of month or using the target
    // month's last day.
    void moveMonths(int months);
    // 30 Esfand of a leap year becomes 29 Esfand.
    void nextYear();
    void previousYear();

    // 0 Sunday ... 6 Saturday: the weekday of the first column.
    void setFirstWeekday(int weekday);

    // Row 0 holds the weekday names; a cell outside the month is empty.
    QString cellText(int row, int column) const;
    int currentRow() const;
    int currentColumn() const;

    // How a day is drawn: its kind's colour behind it, a holiday's number in red.
    struct DayLook {
        QColor background;
        bool holiday = false;
    };
    // Looks by day number; a day without one is drawn plain.
    void setDayLooks(QHash<int32_t, DayLook> looks);
    // The look of a cell's day, none for an empty cell or a plain day.
    std::optional<DayLook> dayLook(int row, int column) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void changed();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static constexpr int kRows = 7;
    static constexpr int kColumns = 7;

    void layoutMonth();
    // Moves to another date of the grid, keeping the time fraction.
    void selectDate(int year, int month, int day);
    QRectF cellRect(int row, int column) const;
    bool cellAt(const QPointF& pos, int& row, int& column) const;
    bool isFridayColumn(int column) const;

    QHash<int32_t, DayLook> looks_;
    double selected_ = 0;
    int firstWeekday_ = 6;
    // Day of month per cell of rows 1..6; 0 for an empty cell.
    std::array<std::array<int, kColumns>, kRows> days_{};
};

} // namespace qelvan::forms
