#pragma once

#include <QLineEdit>

namespace qelvan::shell::ui {

// A Jalali date box: YYYY/MM/DD typed into a mask; empty shows the blank mask.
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
};

} // namespace qelvan::shell::ui
