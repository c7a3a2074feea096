#pragma once

#include "calc/work_selection.h"

#include <QDialog>
#include <QWidget>

class QComboBox;
class QRadioButton;

namespace qelvan::db {
class Database;
}

namespace qelvan::forms {

class JalaliDateEdit;

// The period boxes and the scope buttons with their two look-ups, as the
// report page and the filter dialog show them. Choosing a scope button
// enables its look-up only and clears both choices.
class SelectionBox : public QWidget {
    Q_OBJECT

public:
    explicit SelectionBox(QWidget* parent = nullptr);

    // Refills the employee and group look-ups.
    void fillLists(db::Database& db);
    JalaliDateEdit* fromBox() const { return from_; }
    JalaliDateEdit* toBox() const { return to_; }

    // The period as typed ("    /  /  " when empty).
    QString from() const;
    QString to() const;
    // A scope button without a chosen row stands for everyone.
    calc::PersonScope scope() const;
    // Period and scope checked and resolved; throws UserError.
    calc::WorkSelection resolve(db::Database& db) const;

private:
    void scopeChanged();

    JalaliDateEdit* from_ = nullptr;
    JalaliDateEdit* to_ = nullptr;
    QRadioButton* all_ = nullptr;
    QRadioButton* person_ = nullptr;
    QRadioButton* group_ = nullptr;
    QComboBox* persons_ = nullptr;
    QComboBox* groups_ = nullptr;
};

// The period and scope for commands that ask for them (TFFilter).
class FilterDialog : public QDialog {
    Q_OBJECT

public:
    FilterDialog(db::Database& db, QWidget* parent = nullptr);
    // Fills the boxes from the remembered period and refreshes the lists.
    void prepare(const QString& from, const QString& to);
    bool cancelled() const { return cancelled_; }
    SelectionBox* selection() const { return box_; }

private:
    db::Database& db_;
    SelectionBox* box_ = nullptr;
    bool cancelled_ = true;
};

// The one-date dialog (TFgetdate): the date up to which leave balances run.
// OK refuses a date the period boxes would refuse, with the same message.
class DateDialog : public QDialog {
    Q_OBJECT

public:
    explicit DateDialog(QWidget* parent = nullptr);
    QString date() const;

private:
    JalaliDateEdit* to_ = nullptr;
};

// Fills a combo box with the employees or groups, the id as item data.
void FillPersons(db::Database& db, QComboBox* box);
void FillGroups(db::Database& db, QComboBox* box);

} // namespace qelvan::forms
