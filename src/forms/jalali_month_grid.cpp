/*
 * A month calendar widget drawn by hand, with a header row of weekday names above rows of day
 * numbers. The whole state is one selected day number (selected_); every change goes through
 * setSelectedDay, which rebuilds days_ for the selected month, repaints and emits changed.
 * setPart, moveMonths and the year steps decode the selection, change one part and re-encode it
 * through selectDate, which keeps the fractional part of the old number. Painting, mouse hits and
 * arrow keys all map between days_ and screen cells through cellRect, which mirrors the columns
 * when the layout is right-to-left.
 */
#include "forms/jalali_month_grid.h"

#include "calendar/jalali_day_number.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace qelvan::forms {

namespace {

// By weekday, 0 Sunday ... 6 Saturday.
constexpr const char* kWeekdayNames[7] = {" يك", " دو", " سه", "چهار", " پنج", "جمعه", "شنبه"};
constexpr int kFriday = 5;
constexpr QRgb kFixedRowColor = 0xCFCFCF;
constexpr int kCellWidth = 40;
constexpr int kCellHeight = 24;

double fractionOf(double number)
{
    return number - std::floor(number);
}

} // namespace

JalaliMonthGrid::JalaliMonthGrid(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setLayoutDirection(Qt::RightToLeft);
    QFont f = font();
    // Lists the named family first, so the widget's own family is used when that font is missing.
    f.setFamilies({"Arabic Transparent", f.family()});
    setFont(f);
    // Sets the selection before the first paint, so days_ is filled and changed is emitted right
    // away.
    setSelectedDay(TodayDayNumber());
}

void JalaliMonthGrid::setSelectedDay(double number)
{
    selected_ = number;
    layoutMonth();
    update();
    emit changed();
}

int JalaliMonthGrid::part(int kind) const
{
    const JalaliDate d = DecodeJalaliDay(selected_);
    switch (kind) {
    case Year:
        return d.year;
    case Month:
        return d.month;
    case Day:
        return d.day;
    default:
        return -1;
    }
}

void JalaliMonthGrid::setPart(int kind, int value)
{
    // Zero and negative values are refused for every part, so arrow keys that step past day 1
    // leave the selection as it is.
    if (value < 1)
        return;
    JalaliDate d = DecodeJalaliDay(selected_);
    switch (kind) {
    case Year:
        d.year = value;
        break;
    case Month:
        if (value > 12)
            return;
        d.month = value;
        break;
    case Day:
        // Checked against the length of the currently selected month, so a day of 31 is refused in
        // a 30-day month.
        if (value > JalaliMonthLength(d.year, d.month))
            return;
        d.day = value;
        break;
    default:
        return;
    }
    // A year change can name a day its month does not have; selectDate then finds no encoding and
    // the selection stays unchanged.
    selectDate(d.year, d.month, d.day);
}

void JalaliMonthGrid::moveMonths(int months)
{
    const JalaliDate d = DecodeJalaliDay(selected_);
    // Counts months from year 0, for example 1403 month 12 plus 1 gives index 1404*12, which is
    // year 1404 and month 1.
    const int index = d.year * 12 + d.month - 1 + months;
    const int year = index / 12;
    const int month = index % 12 + 1;
    // The day is clamped, so day 31 moving into a 30-day month becomes day 30.
    selectDate(year, month, std::min(d.day, JalaliMonthLength(year, month)));
}

void JalaliMonthGrid::nextYear()
{
    const JalaliDate d = DecodeJalaliDay(selected_);
    selectDate(d.year + 1, d.month, std::min(d.day, JalaliMonthLength(d.year + 1, d.month)));
}

void JalaliMonthGrid::previousYear()
{
    const JalaliDate d = DecodeJalaliDay(selected_);
    selectDate(d.year - 1, d.month, std::min(d.day, JalaliMonthLength(d.year - 1, d.month)));
}

void JalaliMonthGrid::setFirstWeekday(int weekday)
{
    // Wraps any integer into 0..6, for example -1 becomes 6.
    firstWeekday_ = ((weekday % 7) + 7) % 7;
    layoutMonth();
    update();
}

void JalaliMonthGrid::selectDate(int year, int month, int day)
{
    int32_t number = 0;
    if (!EncodeJalaliDay(year, month, day, number))
        return;
    // fractionOf keeps the part after the decimal point of the old selection, so only the whole
    // day changes.
    setSelectedDay(number + fractionOf(selected_));
}

void JalaliMonthGrid::layoutMonth()
{
    const JalaliDate d = DecodeJalaliDay(selected_);
    int32_t first = 0;
    EncodeJalaliDay(d.year, d.month, 1, first);
    // a is how many columns day 1 sits after the first weekday by JalaliWeekday's count.
    const int a = (JalaliWeekday(first) - firstWeekday_ + 7) % 7;
    // For a = 3, offset is -1, so row 1 reads -1, 0, 1 and day 1 lands in column 2. When a = 0, 2
    // - a would push day 1 off the row, so -5 puts it in column 6 of row 1 instead.
    const int offset = a == 0 ? -5 : 2 - a;
    const int length = JalaliMonthLength(d.year, d.month);
    for (int r = 1; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const int day = c + offset + 7 * r - 7;
            // Cells before day 1 and after the month's last day hold 0 and are drawn blank.
            days_[r][c] = day >= 1 && day <= length ? day : 0;
        }
}

QString JalaliMonthGrid::cellText(int row, int column) const
{
    if (row < 0 || row >= kRows || column < 0 || column >= kColumns)
        return {};
    if (row == 0)
        return QString::fromUtf8(kWeekdayNames[(column + firstWeekday_) % 7]);
    return days_[row][column] > 0 ? QString::number(days_[row][column]) : QString();
}

int JalaliMonthGrid::currentRow() const
{
    const int day = part(Day);
    for (int r = 1; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            if (days_[r][c] == day)
                return r;
    return -1;
}

int JalaliMonthGrid::currentColumn() const
{
    const int row = currentRow();
    if (row < 0)
        return -1;
    // currentRow found the day in this row, so the search cannot run off the end.
    return static_cast<int>(std::find(days_[row].begin(), days_[row].end(), part(Day)) - days_[row].begin());
}

bool JalaliMonthGrid::isFridayColumn(int column) const
{
    return (column + firstWeekday_) % 7 == kFriday;
}

QSize JalaliMonthGrid::sizeHint() const
{
    return {kColumns * kCellWidth + 1, kRows * kCellHeight + 1};
}

QRectF JalaliMonthGrid::cellRect(int row, int column) const
{
    // One pixel is kept back so the right and bottom border lines fit, matching the +1 in
    // sizeHint.
    const double w = (width() - 1) / double(kColumns);
    const double h = (height() - 1) / double(kRows);
    // In right-to-left, column 0 is drawn at the right edge.
    const int visual = isRightToLeft() ? kColumns - 1 - column : column;
    return {visual * w, row * h, w, h};
}

bool JalaliMonthGrid::cellAt(const QPointF& pos, int& row, int& column) const
{
    for (row = 0; row < kRows; ++row)
        for (column = 0; column < kColumns; ++column)
            if (cellRect(row, column).contains(pos))
                return true;
    return false;
}

void JalaliMonthGrid::setDayLooks(QHash<int32_t, DayLook> looks)
{
    looks_ = std::move(looks);
    update();
}

std::optional<JalaliMonthGrid::DayLook> JalaliMonthGrid::dayLook(int row, int column) const
{
    if (row < 1 || row >= kRows || column < 0 || column >= kColumns || days_[row][column] <= 0)
        return std::nullopt;
    // looks_ is keyed by day number, so the cell's day is encoded with the selected year and
    // month.
    const auto day = EncodeJalaliDay(part(Year), part(Month), days_[row][column]);
    if (!day || !looks_.contains(*day))
        return std::nullopt;
    return looks_.value(*day);
}

void JalaliMonthGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    const int currentR = currentRow();
    const int currentC = currentColumn();
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const QRectF cell = cellRect(r, c);
            QColor text = isFridayColumn(c) ? QColor(Qt::red) : palette().color(QPalette::Text);
            // The header fill comes first, then the selected day; a day look is used only for
            // other days.
            if (r == 0) {
                p.fillRect(cell, QColor(kFixedRowColor));
            } else if (r == currentR && c == currentC) {
                p.fillRect(cell, palette().highlight());
                text = palette().color(QPalette::HighlightedText);
            } else if (const auto look = dayLook(r, c)) {
                // On a background with lightness below 110, the text switches to a lighter colour
                // so it stays readable.
                const bool dark = look->background.isValid() && look->background.lightness() < 110;
                if (look->background.isValid())
                    p.fillRect(cell, look->background);
                if (look->holiday)
                    text = dark ? QColor(255, 140, 140) : QColor(Qt::red);
                else if (dark)
                    text = Qt::white;
            }
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(cell);
            p.setPen(text);
            p.drawText(cell, Qt::AlignCenter, cellText(r, c).trimmed());
        }
    // currentR is -1 when the selected day is not in the grid, and then no focus frame is drawn.
    if (hasFocus() && currentR > 0) {
        p.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
        p.drawRect(cellRect(currentR, currentC).adjusted(2, 2, -2, -2));
    }
}

void JalaliMonthGrid::mousePressEvent(QMouseEvent* event)
{
    int r = 0;
    int c = 0;
    // Clicks on the header row or on blank cells do not change the selection.
    if (event->button() == Qt::LeftButton && cellAt(event->position(), r, c) && r > 0 && days_[r][c] > 0)
        setPart(Day, days_[r][c]);
    QWidget::mousePressEvent(event);
}

void JalaliMonthGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    int r = 0;
    int c = 0;
    if (event->button() == Qt::LeftButton && cellAt(event->position(), r, c) && r > 0 && days_[r][c] > 0)
        emit doubleClicked();
}

void JalaliMonthGrid::keyPressEvent(QKeyEvent* event)
{
    const int day = part(Day);
    const int length = JalaliMonthLength(part(Year), part(Month));
    const int column = currentColumn();
    // Forward is the next day: to the left in a right-to-left grid.
    const int forward = isRightToLeft() ? Qt::Key_Left : Qt::Key_Right;
    const int backward = isRightToLeft() ? Qt::Key_Right : Qt::Key_Left;
    if (event->key() == forward) {
        // Stepping forward from the last column, or from day 30 or later, goes to the next month
        // instead.
        if (column == kColumns - 1 || day >= 30)
            moveMonths(1);
        else if (day < length)
            setPart(Day, day + 1);
    } else if (event->key() == backward) {
        // Stepping back from column 0 or from day 1 goes to the previous month.
        if (column == 0 || day == 1)
            moveMonths(-1);
        else
            setPart(Day, day - 1);
    } else if (event->key() == Qt::Key_Up) {
        // For day 3 this asks for day -4, which setPart refuses, so Up does nothing in the first
        // week; Down past the month's end is refused the same way.
        setPart(Day, day - 7);
    } else if (event->key() == Qt::Key_Down) {
        setPart(Day, day + 7);
    } else {
        // Enter, paging and the rest belong to the window around the grid.
        QWidget::keyPressEvent(event);
    }
}

} // namespace qelvan::forms
