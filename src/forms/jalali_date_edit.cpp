/*
 * A masked line edit for Jalali dates that turns its text into a day number, using the calendar
 * functions for both directions. Every text change clears the wrong-date mark and emits
 * dayNumberChanged only when the number actually differs. A date is real only when all ten
 * positions are filled and TryJalaliToDayNumber accepts it. Leaving the box schedules checkDate,
 * which tints the box, emits wrongDate and, unless quietMessages is set, shows a warning before
 * taking the focus back.
 */
#include "forms/jalali_date_edit.h"

#include "calendar/jalali_day_number.h"
#include "forms/date_picker_dialog.h"

#include <QAction>
#include <QFocusEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

namespace qelvan::forms {

namespace {

// A small calendar sheet: no standard style icon shows one.
QIcon calendarIcon()
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setPen(QColor(0x50, 0x50, 0x50));
    painter.setBrush(Qt::white);
    painter.drawRect(1, 2, 13, 12);
    painter.fillRect(2, 3, 12, 3, QColor(0xC0, 0x30, 0x30));
    // Three rows of four short dashes under the red band stand for the days of the sheet.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            painter.fillRect(3 + c * 3, 7 + r * 2, 2, 1, QColor(0x50, 0x50, 0x50));
    return QIcon(p);
}

} // namespace

JalaliDateEdit::JalaliDateEdit(QWidget* parent)
    : QLineEdit(parent)
{
    // Digits and slashes read left to right, even in a right-to-left window.
    setLayoutDirection(Qt::LeftToRight);
    // The blank character '_' is what maskedText turns back into spaces.
    setInputMask("9999/99/99;_");
    setAlignment(Qt::AlignCenter);
    setMinimumWidth(130);
    setPlaceholderText("1403/01/01");
    auto* pick = new QAction(calendarIcon(), "تقويم", this);
    pick->setObjectName("btnPickDate");
    // The end a right-to-left reader reaches last.
    addAction(pick, QLineEdit::LeadingPosition);
    connect(pick, &QAction::triggered, this, &JalaliDateEdit::pickDate);
    // Typing inside an unfinished date keeps dayNumber at 0, so nothing is emitted until the date
    // becomes real or stops being real.
    connect(this, &QLineEdit::textChanged, this, [this] {
        markWrong(false);
        const int n = dayNumber();
        if (n != number_) {
            number_ = n;
            emit dayNumberChanged(n);
        }
    });
}

void JalaliDateEdit::setMaskedText(const QString& text)
{
    // Drops the spaces that maskedText writes for blanks, so the mask places the remaining digits
    // and slashes.
    setText(QString(text).remove(' '));
}

bool JalaliDateEdit::isBlank() const
{
    // The separators stay in the text even when nothing was typed, so removing them shows whether
    // any digit is present.
    return text().remove('/').trimmed().isEmpty();
}

QString JalaliDateEdit::date() const
{
    const QString t = text();
    // Only a fully typed date such as "1403/01/01" is ten characters long, and
    // TryJalaliToDayNumber refuses a day that does not exist in its month.
    if (t.size() != 10 || !TryJalaliToDayNumber(t.toStdString()))
        return {};
    return t;
}

int JalaliDateEdit::dayNumber() const
{
    const QString t = date();
    return t.isEmpty() ? 0 : TryJalaliToDayNumber(t.toStdString()).value_or(0);
}

void JalaliDateEdit::setDayNumber(int number)
{
    // Any number of zero or below empties the box, matching the 0 that dayNumber reports for a
    // blank box.
    if (number <= 0)
        clear();
    else
        setText(QString::fromStdString(DayNumberToJalali(number)));
}

bool JalaliDateEdit::pickDate()
{
    // A read-only or disabled box never opens the picker, and the caller gets false.
    if (isReadOnly() || !isEnabled())
        return false;
    return PickDateInto(this, pickerCaption);
}

void JalaliDateEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Another window coming up (the picker, a message) is not leaving the box.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    // After the focus has settled, so the warning does not fight the move.
    QTimer::singleShot(0, this, &JalaliDateEdit::checkDate);
}

void JalaliDateEdit::checkDate()
{
    if (isBlank() || !date().isEmpty())
        return;
    const QString message = QString::fromUtf8(kWrongDateMessage.data(), kWrongDateMessage.size());
    markWrong(true);
    emit wrongDate(message);
    // wrongDate is emitted in both cases, so tests can set quietMessages and still see the
    // warning.
    if (!quietMessages)
        QMessageBox::warning(this, window()->windowTitle(), message);
    // Taking the focus back only makes sense while the box can hold it.
    if (isVisible() && isEnabled()) {
        setFocus(Qt::OtherFocusReason);
        selectAll();
    }
}

void JalaliDateEdit::markWrong(bool wrong)
{
    // textChanged calls this on every keystroke, so an unchanged state does not reset the palette.
    if (wrong == wrong_)
        return;
    wrong_ = wrong;
    if (!wrong) {
        setPalette(QPalette()); // back to the window's colours
        return;
    }
    QPalette p = palette();
    p.setColor(QPalette::Base, QColor(0xFF, 0xE0, 0xE0));
    setPalette(p);
}

void JalaliDateEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A read-only box keeps the normal double-click selection instead of opening the picker.
    if (isReadOnly())
        QLineEdit::mouseDoubleClickEvent(event);
    else
        pickDate();
}

} // namespace qelvan::forms
