#pragma once

#include "forms/data_entry_window.h"
#include "masterdata/leave_records.h"

class QComboBox;
class QGroupBox;
class QRadioButton;

namespace qelvan::forms {
class JalaliDateEdit;
}

namespace qelvan::masterdata::ui {

// A date box whose double click opens the pop-up month view on its date and
// writes the chosen day into it.
void OpenMonthViewOnDoubleClick(forms::JalaliDateEdit* box);

// A record's person as look-ups show it: last name, first name and code.
services::Lookup PersonLookup();

// Leave (TfrmMorkhasi) or mission (TfrmMamoriyat) records. The two radio
// buttons choose hourly or daily, and only the boxes of the choice show:
// the first and last date of a daily record, the date and the two times of
// an hourly one. Only employees still employed are offered for a new record.
class AbsenceRecordWindow : public forms::DataEntryWindow {
    Q_OBJECT

public:
    AbsenceRecordWindow(db::Database& db, const AbsenceKind& kind, QWidget* parent = nullptr);

    QRadioButton* hourlyButton() const { return hourly_; }
    QRadioButton* dailyButton() const { return daily_; }

protected:
    void beforeInsert(services::Record& record) override;
    void beforeEdit(services::Record& record) override;

private:
    void showChoice();
    void offerEmployed(const QVariant& keep);

    db::Database& db_;
    QComboBox* isHour_ = nullptr;
    QRadioButton* hourly_ = nullptr;
    QRadioButton* daily_ = nullptr;
};

class LeaveWindow : public AbsenceRecordWindow {
    Q_OBJECT

public:
    explicit LeaveWindow(db::Database& db, QWidget* parent = nullptr);
};

class MissionWindow : public AbsenceRecordWindow {
    Q_OBJECT

public:
    explicit MissionWindow(db::Database& db, QWidget* parent = nullptr);
};

// Leave kinds (TfrmMorkhasiDef). The limit panel is enabled only while the
// balance is controlled ("زمانبندي").
class LeaveKindsWindow : public forms::DataEntryWindow {
    Q_OBJECT

public:
    explicit LeaveKindsWindow(db::Database& db, QWidget* parent = nullptr);

    QGroupBox* limitPanel() const { return panel_; }
    QRadioButton* choice(const QString& name) const;

protected:
    void beforeInsert(services::Record& record) override;

private:
    void showLimits();

    QGroupBox* panel_ = nullptr;
};

// Mission kinds (TMamoriyatKindFrm): code and name.
class MissionKindsWindow : public forms::DataEntryWindow {
    Q_OBJECT

public:
    explicit MissionKindsWindow(db::Database& db, QWidget* parent = nullptr);
};

} // namespace qelvan::masterdata::ui
