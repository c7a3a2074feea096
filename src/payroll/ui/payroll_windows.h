#pragma once

#include "forms/data_entry_window.h"

class QRadioButton;
class QStandardItemModel;
class QTableView;

namespace qelvan::payroll {
class PersonRowsService;
}

namespace qelvan::payroll::ui {

using services::Record;

// Tells the windows with an item pick list that the items changed.
class ItemsChanged : public QObject {
    Q_OBJECT

public:
    static ItemsChanged& instance();

signals:
    void changed();
};

// A data-entry window of the payroll tables: its kind radio groups and its
// item pick list, re-read whenever the items change.
class PayrollEntryWindow : public forms::DataEntryWindow {
    Q_OBJECT

public:
    PayrollEntryWindow(std::unique_ptr<services::TableService> service, forms::FormDef form, Record defaults,
        QWidget* parent = nullptr);

    // The radio button of a choice column's value.
    QRadioButton* choice(const QString& column, int value) const;

protected:
    void beforeInsert(Record& record) override;

private:
    void addRadios(
        const QString& column, const QString& caption, const QList<std::pair<QString, int>>& values);
    void itemsChanged();

    Record defaults_;
    QMap<QString, QMap<int, QRadioButton*>> radios_;
    bool itemsStale_ = false;
};

// Payroll items (FHEzafatKosor).
class ItemsWindow : public PayrollEntryWindow {
    Q_OBJECT

public:
    explicit ItemsWindow(db::Database& db, QWidget* parent = nullptr);

protected:
    void save(Record& record) override;
    void closeEvent(QCloseEvent* event) override;
};

// General coefficients (FHZarib).
class CoefficientsWindow : public PayrollEntryWindow {
    Q_OBJECT

public:
    explicit CoefficientsWindow(db::Database& db, QWidget* parent = nullptr);
};

// A person list beside the rows of the chosen person. Choosing another
// person first saves the row being edited under the person it was begun
// for; when that is refused, the choice stays.
class PersonRowsWindow : public QWidget {
    Q_OBJECT

public:
    QTableView* persons() const { return persons_; }
    PayrollEntryWindow* rows() const { return rows_; }
    int personCount() const;
    // Chooses the person of a list row; false when the row being edited was refused.
    bool choosePerson(int row);
    int chosenPerson() const;

signals:
    void messageShown(const QString& text);

protected:
    PersonRowsWindow(db::Database& db, std::unique_ptr<PersonRowsService> service, forms::FormDef form,
        Record defaults, QWidget* parent);
    bool event(QEvent* event) override;

private:
    void loadPersons(db::Database& db);
    void showPerson(int row);

    PersonRowsService* service_;
    QTableView* persons_ = nullptr;
    QStandardItemModel* personRows_ = nullptr;
    PayrollEntryWindow* rows_ = nullptr;
    bool choosing_ = false;
};

// Coefficients of single persons (FHZaribPerson).
class PersonCoefficientsWindow : public PersonRowsWindow {
    Q_OBJECT

public:
    explicit PersonCoefficientsWindow(db::Database& db, QWidget* parent = nullptr);
};

// Amounts of items per person (FHEzafatMablagh).
class AmountsWindow : public PersonRowsWindow {
    Q_OBJECT

public:
    explicit AmountsWindow(db::Database& db, QWidget* parent = nullptr);
};

// Per-minute rates per person (FHMablagahConst).
class RatesWindow : public PersonRowsWindow {
    Q_OBJECT

public:
    explicit RatesWindow(db::Database& db, QWidget* parent = nullptr);
};

} // namespace qelvan::payroll::ui
