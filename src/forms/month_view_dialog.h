#pragma once

#include <QDialog>

class QComboBox;
class QSpinBox;
class QTableWidget;

namespace qelvan::forms {

// The small month view some windows pick a date from: a year, a month and a
// 7 x 7 grid of days, Saturday first. A double click, Enter or Esc closes it;
// the result is the selected cell's date either way.
class MonthViewDialog : public QDialog {
    Q_OBJECT

public:
    explicit MonthViewDialog(QWidget* parent = nullptr);

    QComboBox* monthBox() const { return month_; }
    QTableWidget* grid() const { return grid_; }

    // Shows the month and selects the day's cell.
    void showDate(int year, int month, int day);
    // YYYY/MM/DD of the selected cell; empty for an empty cell.
    QString result() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void redraw();

    QSpinBox* year_ = nullptr;
    QComboBox* month_ = nullptr;
    QTableWidget* grid_ = nullptr;
};

// Opens the month view on today; the chosen date or empty.
QString PickJalaliDate(QWidget* parent = nullptr);

} // namespace qelvan::forms
