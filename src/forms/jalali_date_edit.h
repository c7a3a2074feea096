#pragma once

#include <QLineEdit>

namespace qelvan::forms {

// A Jalali date box: YYYY/MM/DD typed into a mask; empty shows the blank mask.
// The button beside it, or a double click, opens the picker. Leaving it with
// a date that does not exist warns "تاريخ اشتباه است" and keeps the focus.
class JalaliDateEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit JalaliDateEdit(QWidget* parent = nullptr);

    // The text as typed ("    /  /  " when empty), as the settings keep it.
    QString maskedText() const { return displayText().replace('_', ' '); }
    void setMaskedText(const QString& text);
    // The date when the box holds a whole date, else empty.
    QString date() const;
    bool isBlank() const;

    // The day number of the date, as an integer date column stores it: 0 while
    // the box is blank or does not hold a real date.
    int dayNumber() const;
    // 0 empties the box.
    void setDayNumber(int number);

    // Opens the picker under the box; true when a date was written.
    bool pickDate();

    // Caption of the picker opened from this box: "تنظيم تاريخ " and this.
    QString pickerCaption;
    // Warn by the wrongDate signal only, without a message box.
    bool quietMessages = false;

signals:
    void dayNumberChanged(int number);
    void wrongDate(const QString& message);

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void checkDate();
    void markWrong(bool wrong);

    int number_ = 0;
    bool wrong_ = false;
};

} // namespace qelvan::forms
