#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qelvan::forms {

class JalaliMonthGrid;

inline constexpr const char* kPickerCaption = "تقويم";
inline constexpr const char* kPickerCaptionPrefix = "تنظيم تاريخ ";

// The pop-up date picker (TSelectFDateForm) over a month grid. Keys: Enter
// chooses, Esc cancels, Page Up / Page Down the next / previous month, Home /
// End the next / previous year, Insert today.
class DatePickerDialog : public QDialog {
    Q_OBJECT

public:
    explicit DatePickerDialog(QWidget* parent = nullptr);

    JalaliMonthGrid* grid() const { return grid_; }
    // The window title and the caption label.
    void setCaption(const QString& caption);
    // The chosen day number; 0 after cancelling.
    double pickedDay() const { return picked_; }

    void choose();
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPushButton* button(const QString& name, const QString& text);

    JalaliMonthGrid* grid_ = nullptr;
    QLabel* caption_ = nullptr;
    QLabel* title_ = nullptr;
    double picked_ = 0;
};

// Where the picker goes: under the box, right edges aligned, kept on the
// screen; above the box when there is no room below. All in global pixels.
QPoint PickerPosition(const QRect& box, const QSize& picker, const QRect& screen);

// Opens the one shared picker under the box on today's date, modally, and
// writes the chosen date into the box; false when cancelled (the box is left
// as it was).
bool PickDateInto(QLineEdit* box, const QString& caption = {});

} // namespace qelvan::forms
