#pragma once

#include "forms/data_entry_window.h"
#include "punches/punch_records.h"

#include <QPointer>

class QButtonGroup;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace qelvan::shell {
class BackgroundJob;
}

namespace qelvan::punches::ui {

// Single punches (TIOMonitoringFrm): the punches of the work period in the
// list, one punch on the details page, and the group change of times or
// dates of every punch the list's search leaves shown. The group change runs
// off the window thread in one transaction: the progress bar's click stops
// it, and a stop keeps nothing of it.
class PunchWindow : public forms::DataEntryWindow {
    Q_OBJECT

public:
    enum Choice { AddTime, SubtractTime, AddDays, SubtractDays };

    // The punches of from..to (all when either is empty).
    PunchWindow(db::Database& db, const QString& from, const QString& to, QWidget* parent = nullptr);
    ~PunchWindow() override;

    void choose(Choice choice);
    QLineEdit* timeAmount() const { return time_; }
    QSpinBox* daysAmount() const { return days_; }
    // Starts the group change over the shown rows; false when refused.
    bool applyGroupChange();
    void stopGroupChange();
    bool changing() const;

signals:
    // The group change ended; `changed` rows were changed (0 when stopped).
    void groupChangeFinished(int changed, bool stopped);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildGroupPage();
    void showChoice();

    db::Database& db_;
    QButtonGroup* choices_ = nullptr;
    QLineEdit* time_ = nullptr;
    QSpinBox* days_ = nullptr;
    QPushButton* apply_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPointer<shell::BackgroundJob> job_;
};

} // namespace qelvan::punches::ui
