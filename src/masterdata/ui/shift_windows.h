#pragma once

#include "forms/grid_edit_window.h"
#include "forms/master_detail_window.h"
#include "masterdata/shifts.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;

namespace qelvan::forms {
class JalaliDateEdit;
}

namespace qelvan::masterdata::ui {

// Shifts (TShiftsFrm): the header with its rules, the time rows per day
// kind, the shift's coefficient bands (read only) and, at the bottom, the
// organisation's day lengths. A time row added to a shift not yet saved
// saves the shift first; when the shift is refused, no row is added.
class ShiftsWindow : public forms::MasterDetailWindow {
    Q_OBJECT

public:
    explicit ShiftsWindow(db::Database& db, QWidget* parent = nullptr);

    // "هر روز کاري معادل چند ساعت مي باشد؟" (TimeOfDay, stored when left).
    QLineEdit* dayLengthBox() const { return dayLength_; }
    // "ساعت کاري جهت شيفت ساعتي محدود؟" (MinutOfDay as HH:MM) and its hours.
    QLineEdit* limitedDayBox() const { return limitedDay_; }
    QLabel* limitedDayHours() const { return limitedHours_; }
    // "ثبت": stores the limited day's length; false with a message when refused.
    bool saveLimitedDay();
    bool saveDayLength();

protected:
    void beforeInsert(services::Record& record) override;
    void beforeEdit(services::Record& record) override;
    void save(services::Record& record) override;
    bool beforeDetailInsert() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void layOut(QWidget* page);
    void showBands(const QVariant& shift);
    void showDayLengths();

    db::Database& db_;
    QLineEdit* dayLength_ = nullptr;
    QLineEdit* limitedDay_ = nullptr;
    QLabel* limitedHours_ = nullptr;
    QTableView* bands_ = nullptr;
    QStandardItemModel* bandRows_ = nullptr;
    QWidget* rowsPage_ = nullptr;
    QWidget* hourlyPage_ = nullptr;
};

// A list of masters above a grid of the chosen one's rows, edited in place.
// Choosing another master first saves the row being edited; when that is
// refused the choice stays.
class MasterAndRowsWindow : public QWidget {
    Q_OBJECT

public:
    QTableView* masters() const { return masters_; }
    forms::GridEditWindow* rows() const { return rows_; }
    int masterCount() const;
    // Chooses the master of a list row; false when the row being edited was refused.
    bool chooseMaster(int row);
    // The key of the chosen master, 0 for none.
    int chosenKey() const { return chosen_; }
    void refreshMasters();

signals:
    void messageShown(const QString& text);

protected:
    MasterAndRowsWindow(QString title, QStringList headers, QWidget* parent);
    // Passes quietMessages on to the row grid.
    bool event(QEvent* event) override;
    // Builds the row grid once the derived window is ready.
    void setRows(forms::GridEditWindow* rows);
    // The masters: key, then the shown columns.
    virtual QList<QStringList> loadMasters() = 0;
    // Shows the rows of a master (0: none).
    virtual void showRowsOf(int key) = 0;

private:
    QStringList headers_;
    QTableView* masters_ = nullptr;
    QStandardItemModel* masterRows_ = nullptr;
    forms::GridEditWindow* rows_ = nullptr;
    int chosen_ = 0;
    bool choosing_ = false;
};

// The coefficient bands of each shift (TfrmShiftZarib).
class BandsWindow : public MasterAndRowsWindow {
    Q_OBJECT

public:
    explicit BandsWindow(db::Database& db, QWidget* parent = nullptr);

protected:
    QList<QStringList> loadMasters() override;
    void showRowsOf(int key) override;

private:
    db::Database& db_;
};

// An employee's shift on single days (TfrmShifPersonDay): the days in date
// order, and below them the current day's date box and shift box, which
// edit the current line (or start a new one).
class ShiftDaysWindow : public MasterAndRowsWindow {
    Q_OBJECT

public:
    explicit ShiftDaysWindow(db::Database& db, QWidget* parent = nullptr);

    forms::JalaliDateEdit* dateBox() const { return date_; }
    QComboBox* shiftBox() const { return shift_; }

protected:
    QList<QStringList> loadMasters() override;
    void showRowsOf(int key) override;

private:
    void showCurrentDay();
    void setCurrentDay(const QString& column, const QVariant& value);

    db::Database& db_;
    forms::JalaliDateEdit* date_ = nullptr;
    QComboBox* shift_ = nullptr;
    bool showing_ = false;
};

} // namespace qelvan::masterdata::ui
