#pragma once

#include "calc/work_selection.h"
#include "db/endpoint.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace qelvan::db {
class Database;
}

namespace qelvan::shell::ui {

class JalaliDateEdit;

inline constexpr const char* kWaitText = "لطفاً صبر نماييد...";

// The wait window: shown while connecting or running a long command.
class WaitWindow : public QDialog {
    Q_OBJECT

public:
    explicit WaitWindow(QWidget* parent = nullptr);
};

// Database settings: the embedded file or a PostgreSQL server; writes DBpath.txt.
class DbSettingsDialog : public QDialog {
    Q_OBJECT

public:
    explicit DbSettingsDialog(const QString& current, QWidget* parent = nullptr);
    QString connectionString() const;
    // Where OK wrote the string.
    QString writtenTo() const { return writtenTo_; }

private:
    void accept() override;

    QRadioButton* embedded_ = nullptr;
    QRadioButton* server_ = nullptr;
    QLineEdit* file_ = nullptr;
    QLineEdit* host_ = nullptr;
    QSpinBox* port_ = nullptr;
    QLineEdit* catalog_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QString writtenTo_;
};

// First start of an empty database: the administrator, and sample data to try
// every command at once.
class FirstStartDialog : public QDialog {
    Q_OBJECT

public:
    explicit FirstStartDialog(db::Database& db, QWidget* parent = nullptr);
    QString adminName() const;

private:
    void accept() override;

    db::Database& db_;
    QLineEdit* name_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLineEdit* repeat_ = nullptr;
    QCheckBox* sample_ = nullptr;
    QSpinBox* employees_ = nullptr;
    QLabel* error_ = nullptr;
};

// The period and scope for commands that ask for them (TFFilter).
class FilterDialog : public QDialog {
    Q_OBJECT

public:
    FilterDialog(db::Database& db, QWidget* parent = nullptr);
    // Fills the boxes from the remembered period and refreshes the lists.
    void prepare(const QString& from, const QString& to);
    bool cancelled() const { return cancelled_; }
    // The chosen period and scope, not yet resolved.
    calc::WorkSelection selection() const;

private:
    void refreshLists();

    db::Database& db_;
    JalaliDateEdit* from_ = nullptr;
    JalaliDateEdit* to_ = nullptr;
    QRadioButton* all_ = nullptr;
    QRadioButton* person_ = nullptr;
    QRadioButton* group_ = nullptr;
    QComboBox* persons_ = nullptr;
    QComboBox* groups_ = nullptr;
    bool cancelled_ = true;
};

// The one-date dialog (TFgetdate): the date up to which leave balances run.
class DateDialog : public QDialog {
    Q_OBJECT

public:
    explicit DateDialog(QWidget* parent = nullptr);
    QString date() const;

private:
    JalaliDateEdit* to_ = nullptr;
};

// The period and scope of a page's boxes, not yet resolved.
calc::WorkSelection ReadSelection(const JalaliDateEdit* from, const JalaliDateEdit* to,
    const QRadioButton* person, const QRadioButton* group, const QComboBox* persons, const QComboBox* groups);

// Fills a combo box with the employees or groups, the id as item data.
void FillPersons(db::Database& db, QComboBox* box);
void FillGroups(db::Database& db, QComboBox* box);

} // namespace qelvan::shell::ui
