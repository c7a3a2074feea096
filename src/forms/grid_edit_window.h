#pragma once

#include "forms/form_def.h"
#include "services/table_service.h"

#include <QAction>
#include <QMap>
#include <QWidget>

#include <memory>

class QModelIndex;
class QTableView;

namespace qelvan::forms {

class GridModel;
class GridView;

using services::Record;

// A window that edits a service's rows in place: one line per row and an
// empty line at the end for a new one. A changed row is saved when the user
// leaves it, presses Enter after editing, or posts it. A refused row keeps
// what was typed and stays current; an UndoingRefusal returns it to its
// stored values. Hidden columns and the keys travel with the rows.
class GridEditWindow : public QWidget {
    Q_OBJECT

public:
    GridEditWindow(std::unique_ptr<services::TableService> service, FormDef form, QWidget* parent = nullptr);

    QTableView* grid() const;
    QAction* action(const QString& name) const { return actions_.value(name); }
    services::TableService& service() const { return *service_; }

    // The stored rows; the grid also holds a pending new row and the new-row line.
    int rowCount() const;
    // The grid column showing a field, -1 when it is not shown.
    int columnOf(const QString& column) const;
    // The current grid line, -1 when none.
    int currentRow() const;
    // A row as the grid holds it now, with its key and what was typed.
    Record rowRecord(int row) const;
    // True while the row has changes not yet saved.
    bool isRowChanged(int row) const;
    // Makes the row current, then sets the cell as an edit does. False when
    // the row cannot be left for it, the cell is read-only or the value is
    // not one the cell takes.
    bool setCell(int row, const QString& column, const QVariant& value);

public slots:
    // Saves the current row's changes; false when refused.
    bool postRow();
    // Drops the current row's changes; a pending new row goes.
    void cancelRow();
    // Removes the current row from the table, after asking.
    void removeCurrentRow();
    // Reads the rows again; changes not saved are dropped.
    void refresh();

signals:
    void messageShown(const QString& text);

protected:
    // Stores the record through the service; throws UserError.
    virtual void save(Record& record, bool isNew);
    const FormDef& form() const { return form_; }
    // Shows a refusal: a message box, unless suppressed for tests.
    void showMessage(const QString& text);
    void closeEvent(QCloseEvent* event) override;

private:
    struct Posting {
        bool saved = true;
        bool kept = false; // a refused row that keeps what was typed
        QString message;
    };

    void buildActions(QWidget* bar);
    void loadChoices();
    Posting postAt(int row);
    // Drops a row's changes; a pending new row goes.
    void cancelAt(int row);
    void removeLine(int row);
    void onCurrentRowChanged(const QModelIndex& current, const QModelIndex& previous);
    // Makes a line current without saving the line being left.
    void moveTo(int row, int column);
    void updateActions();
    bool quiet() const { return property("quietMessages").toBool(); }

    std::unique_ptr<services::TableService> service_;
    FormDef form_;
    GridModel* model_ = nullptr;
    GridView* grid_ = nullptr;
    QMap<QString, QAction*> actions_;
    bool moving_ = false;
};

} // namespace qelvan::forms
