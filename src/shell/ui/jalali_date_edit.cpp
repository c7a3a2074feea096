/*
 * Wraps a line edit in the YYYY/MM/DD mask; date() accepts the text only when it is ten characters
 * and converts to a Jalali day number.
 */
#include "shell/ui/jalali_date_edit.h"

#include "calendar/jalali_day_number.h"

namespace qelvan::shell::ui {

JalaliDateEdit::JalaliDateEdit(QWidget* parent)
    : QLineEdit(parent)
{
    // Digits and slashes read left to right, even in a right-to-left window.
    setLayoutDirection(Qt::LeftToRight);
    setInputMask("9999/99/99;_");
    setAlignment(Qt::AlignCenter);
    setMinimumWidth(110);
    setPlaceholderText("1403/01/01");
}

void JalaliDateEdit::setMaskedText(const QString& text)
{
    // maskedText writes blanks as spaces, so they are removed before the text goes back into the
    // mask.
    setText(QString(text).remove(' '));
}

bool JalaliDateEdit::isBlank() const
{
    return text().remove('/').trimmed().isEmpty();
}

QString JalaliDateEdit::date() const
{
    const QString t = text();
    // With a mask, text() leaves out blank characters, so a partly typed date is shorter than ten.
    if (t.size() != 10 || !TryJalaliToDayNumber(t.toStdString()))
        return {};
    return t;
}

} // namespace qelvan::shell::ui
