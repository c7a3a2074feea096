/*
 * Builds a modal Jalali date picker around a month grid, with buttons and keys that move the
 * grid's selection and a caption row above it. The grid's changed signal keeps the bold title
 * label showing the selected date, and choosing or double-clicking stores the grid's day number in
 * picked_ before closing, while cancelling stores 0. PickDateInto reuses one dialog for every
 * call: it resets it to today, places it against the given box with PickerPosition, runs it and
 * copies the chosen date into the box as text.
 */
#include "forms/date_picker_dialog.h"

#include "calendar/jalali_day_number.h"
#include "forms/jalali_month_grid.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace qelvan::forms {

DatePickerDialog::DatePickerDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("TSelectFDateForm");
    setLayoutDirection(Qt::RightToLeft);
    auto* layout = new QVBoxLayout(this);
    caption_ = new QLabel(this);
    caption_->setObjectName("lblCaption");
    caption_->setAlignment(Qt::AlignCenter);
    layout->addWidget(caption_);
    title_ = new QLabel(this);
    title_->setObjectName("lblTitle");
    title_->setAlignment(Qt::AlignCenter);
    QFont big = title_->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 2);
    title_->setFont(big);
    layout->addWidget(title_);

    grid_ = new JalaliMonthGrid(this);
    grid_->setObjectName("FCalendar");
    layout->addWidget(grid_, 0, Qt::AlignHCenter);
    // The title follows every change of the grid's selection, whether it comes from a click, a
    // button, a key or setSelectedDay.
    connect(grid_, &JalaliMonthGrid::changed, this,
        [this] { title_->setText(QString::fromStdString(DayNumberToJalali(grid_->selectedDay()))); });
    // A double-click on a day picks it at once, as the choose button does.
    connect(grid_, &JalaliMonthGrid::doubleClicked, this, &DatePickerDialog::choose);

    // A six-column grid: the month buttons take half a row each, the three year and today buttons
    // a third each, and choose and cancel a half each.
    auto* buttons = new QGridLayout;
    QPushButton* previousMonth = button("btnPrevMonth", "ماه قبل  Page Down");
    QPushButton* nextMonth = button("btnNextMonth", "ماه بعد   Page Up");
    QPushButton* previousYear = button("btnPrevYear", "سال قبل");
    QPushButton* today = button("btnToday", "تاريخ روز");
    QPushButton* nextYear = button("btnNextYear", "سال بعد");
    QPushButton* choose = button("btnSelect", "انتخاب تاريخ");
    QPushButton* cancel = button("btnCancel", "انصراف");
    buttons->addWidget(previousMonth, 0, 0, 1, 3);
    buttons->addWidget(nextMonth, 0, 3, 1, 3);
    buttons->addWidget(previousYear, 1, 0, 1, 2);
    buttons->addWidget(today, 1, 2, 1, 2);
    buttons->addWidget(nextYear, 1, 4, 1, 2);
    buttons->addWidget(choose, 2, 0, 1, 3);
    buttons->addWidget(cancel, 2, 3, 1, 3);
    layout->addLayout(buttons);
    // The month buttons go through moveMonths with a step of one month, and the year buttons
    // through the grid's own year slots.
    connect(previousMonth, &QPushButton::clicked, grid_, [this] { grid_->moveMonths(-1); });
    connect(nextMonth, &QPushButton::clicked, grid_, [this] { grid_->moveMonths(1); });
    connect(previousYear, &QPushButton::clicked, grid_, &JalaliMonthGrid::previousYear);
    connect(nextYear, &QPushButton::clicked, grid_, &JalaliMonthGrid::nextYear);
    connect(today, &QPushButton::clicked, grid_, [this] { grid_->setSelectedDay(TodayDayNumber()); });
    connect(choose, &QPushButton::clicked, this, &DatePickerDialog::choose);
    connect(cancel, &QPushButton::clicked, this, &DatePickerDialog::reject);

    setCaption(kPickerCaption);
    // Set once here because the grid may already hold a day before any changed signal is sent.
    title_->setText(QString::fromStdString(DayNumberToJalali(grid_->selectedDay())));
    grid_->setFocus();
}

QPushButton* DatePickerDialog::button(const QString& name, const QString& text)
{
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    // The grid keeps the keyboard, so Enter and the paging keys always reach the picker.
    b->setFocusPolicy(Qt::NoFocus);
    // Without this a focused dialog button could become the default and take Enter before
    // keyPressEvent turns it into choose().
    b->setAutoDefault(false);
    return b;
}

void DatePickerDialog::setCaption(const QString& caption)
{
    setWindowTitle(caption);
    caption_->setText(caption);
}

// Read from the grid only at the moment of choosing, so later moves of the grid don't change the
// result.
void DatePickerDialog::choose()
{
    picked_ = grid_->selectedDay();
    accept();
}

void DatePickerDialog::reject()
{
    // Zeroed on every cancel, so pickedDay() tells a cancelled run from a chosen one even when the
    // dialog is reused.
    picked_ = 0;
    QDialog::reject();
}

// Every key handled here is consumed; any other key gets the dialog's default handling.
void DatePickerDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Enter:
    case Qt::Key_Return:
        choose();
        break;
    case Qt::Key_Escape:
        reject();
        break;
    case Qt::Key_PageUp:
        grid_->moveMonths(1);
        break;
    case Qt::Key_PageDown:
        grid_->moveMonths(-1);
        break;
    case Qt::Key_End:
        grid_->previousYear();
        break;
    case Qt::Key_Home:
        grid_->nextYear();
        break;
    case Qt::Key_Insert:
        grid_->setSelectedDay(TodayDayNumber());
        break;
    default:
        QDialog::keyPressEvent(event);
    }
}

// The right edges line up first, then x is clamped to the left and right sides of the screen. For
// example, a box at x 500 and 120 wide and a picker 300 wide give x 320. With a box at y 1000 and
// 24 high, a picker 250 high and a screen 1080 high, 1024 plus 250 would run past the bottom, so y
// becomes 1000 minus 250, which is 750.
QPoint PickerPosition(const QRect& box, const QSize& picker, const QRect& screen)
{
    int x = box.x() + box.width() - picker.width();
    if (x < screen.x())
        x = screen.x();
    if (x + picker.width() > screen.x() + screen.width())
        x = screen.x() + screen.width() - picker.width();
    int y = box.y() + box.height();
    if (y + picker.height() > screen.y() + screen.height())
        y = box.y() - picker.height();
    return {x, y};
}

bool PickDateInto(QLineEdit* box, const QString& caption)
{
    // One picker for the whole program, so it opens quickly and keeps its size.
    static QPointer<DatePickerDialog> picker;
    // The QPointer reads null once the dialog is deleted, so a new one is built if it is ever
    // needed again.
    if (!picker) {
        picker = new DatePickerDialog;
        // The dialog has no parent, so it is deleted explicitly when the application quits.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, picker, &QObject::deleteLater);
    }
    picker->setCaption(caption.isEmpty() ? QString(kPickerCaption) : kPickerCaptionPrefix + caption);
    // Each run starts on today's date, not on the last day picked.
    picker->grid()->setSelectedDay(TodayDayNumber());
    picker->grid()->setFocus();
    // The size is settled before frameGeometry is read for the position.
    picker->adjustSize();
    const QRect boxRect(box->mapToGlobal(QPoint(0, 0)), box->size());
    // Without a screen, the picker's own size at the origin serves as the bounds, so the clamping
    // in PickerPosition still has a rectangle to work with.
    const QRect screen = box->screen() ? box->screen()->geometry() : QRect(QPoint(0, 0), picker->size());
    picker->move(PickerPosition(boxRect, picker->frameGeometry().size(), screen));
    picker->exec();
    // choose() stores a nonzero day and reject() stores 0, so 0 here means the run was cancelled
    // and the box is left untouched.
    if (picker->pickedDay() == 0)
        return false;
    box->setText(QString::fromStdString(DayNumberToJalali(picker->pickedDay())));
    return true;
}

} // namespace qelvan::forms
