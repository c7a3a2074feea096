#pragma once

#include "calc/work_selection.h"
#include "punches/daily_edit.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

namespace qelvan::db {
class Database;
}

namespace qelvan::shell {
class BackgroundJob;
}

namespace qelvan::punches::ui {

// Daily editing of one employee's punches, leave and mission over the work
// period (TfrmEditPersonIO): the person list with its search row, and the
// grid of the person's calculated days with three entry/exit pairs, a leave
// and a mission per day. "ذخيره" writes every changed day in one transaction,
// then recalculates the person on a worker thread and reloads the days.
class DailyEditWindow : public QWidget {
    Q_OBJECT

public:
    // Grid columns.
    enum Column {
        DateColumn,
        DayColumn,
        FirstTimeColumn, // In1, Out1, In2, Out2, In3, Out3
        LeaveKindColumn = FirstTimeColumn + 6,
        LeaveFromColumn,
        LeaveToColumn,
        MissionKindColumn,
        MissionFromColumn,
        MissionToColumn,
        ColumnCount
    };

    DailyEditWindow(db::Database& db, const calc::DayRange& period, QWidget* parent = nullptr);
    ~DailyEditWindow() override;

    QTableView* persons() const { return persons_; }
    QLineEdit* searchBox() const { return search_; }
    QTableView* days() const { return days_; }
    QPushButton* saveButton() const { return save_; }

    // Makes the person current (as a click in the list does); false when
    // the person is not listed.
    bool selectPerson(int personId);
    // Sets a grid cell as typing does: a time ("" clears it), or a kind by its id.
    bool setCell(int row, int column, const QVariant& value);
    QString cellText(int row, int column) const;

    // Writes the changes; false with the message shown when refused. The
    // recalculation that follows a save ends with `recalculated`.
    bool save();
    // Drops the changes: the days as stored.
    void cancel();
    bool recalculating() const;

signals:
    void messageShown(const QString& text);
    // The person's recalculation ended; its warnings for the main window's list.
    void recalculated(const QStringList& warnings);

private:
    void loadPersons();
    void loadKinds();
    void loadDays();
    void showDays();
    void onItemChanged(int row, int column, const QString& text, const QVariant& kind);
    void setChanged(bool changed);
    void recalculate();
    void showMessage(const QString& text);

    db::Database& db_;
    calc::DayRange period_;
    int person_ = 0;
    std::vector<EditDay> rows_;
    QList<std::pair<int, QString>> leaveKinds_;
    QList<std::pair<int, QString>> missionKinds_;
    QLineEdit* search_ = nullptr;
    QStandardItemModel* personModel_ = nullptr;
    QSortFilterProxyModel* personFilter_ = nullptr;
    QTableView* persons_ = nullptr;
    QStandardItemModel* dayModel_ = nullptr;
    QTableView* days_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QLabel* status_ = nullptr;
    QPointer<shell::BackgroundJob> job_;
    QStringList warnings_;
    bool filling_ = false;
};

} // namespace qelvan::punches::ui
